// A run given a list of dates (the missing sessions of a month) asks for those dates alone: the index
// step too fetches the index files of the listed dates, not of every session between them.
#include <gtest/gtest.h>

#include "base/RunLogLines.h"
#include "download/RunDownload.h"
#include "download/RunSteps.h"
#include "support/DataRoot.h"
#include "support/LoopbackServer.h"
#include "support/ShippedSources.h"
#include "support/TempDir.h"
#include "transfer/HttpTransfer.h"

using namespace ledrovo;
namespace fs = std::filesystem;

namespace {
struct QuietSinks : IWatchdog, ITransferProgress {
    void Arm() override {}
    void Disarm() override {}
    void ResetBar() override {}
    void Progress(long, long) override {}
};
}  // namespace

TEST(ListedDates, IndexStepFetchesTheListedDatesOnly) {
    testsupport::LoopbackServer server;
    server.UseAsMirror();
    testsupport::DataRoot t;
    t.MakeDataFolders();
    testsupport::InstallShippedSources(t.program.path());
    const std::string closeAll =
        testsupport::ReadFile(fs::path(LEDROVO_REALDATA_DIR) / "nse_index" / "ind_close_all_01092026.csv");
    const std::string base = "https://nsearchives.nseindia.com/content/indices/ind_close_all_";
    server.Serve(base + "01092026.csv", closeAll);
    DownloadRequest request;
    request.exchange = Exchange::NSE;
    request.dataFolder = t.DataFolder(Exchange::NSE);
    request.programFolder = t.program.str();
    request.option = kIndicesOnly;
    request.from = MakeDate(2026, 8, 31);  // Monday
    request.to = MakeDate(2026, 9, 3);     // Thursday
    request.dates = {MakeDate(2026, 9, 1), MakeDate(2026, 9, 3)};
    request.indices = {{"Nifty 50", true, "NIFTY"}};
    request.indexStep = true;

    LogLines log;
    const RunEvents events{&log};
    QuietSinks quiet;
    StopToken stop;
    ArchivePasswords passwords([] { return std::string(); });
    RunSinks sinks{events, quiet, quiet, stop, passwords, [] { return MakeDate(2026, 9, 4); }};
    const DownloadResult result = RunDownload(request, sinks);

    std::vector<std::string> asked;
    for (const auto& target : server.Targets())
        if (target.find("ind_close_all_") != std::string::npos) asked.push_back(target.substr(target.rfind('_') + 1));
    EXPECT_EQ(asked, (std::vector<std::string>{"01092026.csv", "03092026.csv"}));
    EXPECT_EQ(result.indices, IndexOutcome::Failed);  // the 3rd's file is not served
    EXPECT_NE(testsupport::ReadFile(fs::path(request.dataFolder) / "index.csv").find("NIFTY,01092026,"),
              std::string::npos);
}
