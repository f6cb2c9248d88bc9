// Whole runs on a loopback mirror where the exchanges' first sources fail: a day file comes from the
// next source at once, the log and the ledger say which, a refusing host is asked no more, a user's
// table of sources is followed (or, broken, refused with its line), and a changed layout ends the date
// with the missing column's name.
#include <gtest/gtest.h>

#include "base/RunLogLines.h"
#include "convert/CommonLayout.h"
#include "download/LedgerRecorder.h"
#include "download/RunDownload.h"
#include "download/RunSteps.h"
#include "ledger/Ledger.h"
#include "support/DataRoot.h"
#include "support/LoopbackServer.h"
#include "support/QuickPacing.h"
#include "support/ShippedAddresses.h"
#include "support/Zip.h"
#include "transfer/HttpTransfer.h"

using namespace ledrovo;
using testsupport::Reply;
namespace fs = std::filesystem;

namespace {

const std::string kClosing = "*** Use Export2AmiBroker Option to Export Downloaded Data\r\n";

std::string Realdata(const std::string& relative) {
    return testsupport::ReadFile(fs::path(LEDROVO_REALDATA_DIR) / relative);
}

// The real day of 23 March 2020 as the archive of day dd of that month.
std::string MarchDay(int dd) {
    std::string text = Realdata("nse_cm_legacy/cm23MAR2020bhav.csv");
    const std::string day = FormatDate(MakeDate(2020, 3, dd), "dd-MMM-yyyy", true);
    for (size_t p = 0; (p = text.find("23-MAR-2020", p)) != std::string::npos; p += day.size())
        text.replace(p, 11, day);
    return testsupport::ZipBytes({{"cm" + FormatDate(MakeDate(2020, 3, dd), "ddMMMyyyy", true) + "bhav.csv", text}});
}

// The real excerpt of 28 August 2026 in the common layout, with its columns as given.
std::string CommonDay(const std::string& text) {
    return testsupport::ZipBytes({{"BhavCopy_NSE_CM_0_0_0_20260828_F_0000.csv", text}});
}

struct Quiet : IWatchdog, ITransferProgress {
    void Arm() override {}
    void Disarm() override {}
    void ResetBar() override {}
    void Progress(long, long) override {}
};

class SourceFallback : public ::testing::Test {
protected:
    void SetUp() override {
        server.UseAsMirror();
        pacing.politeness = testsupport::QuickPoliteness();
        t.MakeDataFolders();
        t.today = [] { return MakeDate(2026, 9, 2); };
        testsupport::InstallShippedSources(t.program.path());
        server.Serve(testsupport::kNseHome, "<html>home</html>");
        request.exchange = Exchange::NSE;
        request.dataFolder = t.DataFolder(Exchange::NSE);
        request.programFolder = t.program.str();
        request.option = kEodOnly;
        request.indexStep = false;
    }

    // A run with the table as the program reads it from its folders.
    bool Run(Date from, Date to) {
        request.from = from;
        request.to = to;
        log = LogLines();
        RunEvents events{&log};
        LedgerRecorder recorder(*ledger, Exchange::NSE, events);
        events.Subscribe(&recorder);
        RunSinks sinks{events, quiet, quiet, stop, passwords, t.today};
        const SourceTable sources = RunSources(request, events);
        ExchangeSteps steps(request, transfer, sinks, sources);
        return RunDownload(request, sinks, transfer, steps, sources).Succeeded();
    }
    size_t Asked(const std::string& address) {
        const auto targets = server.Targets();
        return static_cast<size_t>(
            std::count(targets.begin(), targets.end(), testsupport::LoopbackServer::Target(address)));
    }
    DateRecord Recorded(Date d) {
        const auto dates = ledger->Dates(Exchange::NSE, d, d).value();
        EXPECT_EQ(dates.size(), 1u);
        return dates.empty() ? DateRecord{} : dates[0];
    }

    testsupport::DataRoot t;
    testsupport::LoopbackServer server;
    TransferPacing pacing;
    HttpTransfer transfer{pacing};
    LogLines log;
    Quiet quiet;
    StopToken stop;
    ArchivePasswords passwords{[] { return std::string(); }};
    DownloadRequest request;
    std::unique_ptr<Ledger> ledger = Ledger::Open(LedgerPath(t.program.str())).value();
};

const Date kMar23 = MakeDate(2020, 3, 23), kMar24 = MakeDate(2020, 3, 24), kAug28 = MakeDate(2026, 8, 28);

}  // namespace

// The old archive answers 404; the site's reports service, asked from its reports page, has the day:
// the date completes from source 2, the archive asked once, and the log and the ledger say so.
TEST_F(SourceFallback, AnOldDateComesFromTheSecondSource) {
    const std::string archive = testsupport::DayFileAddress(Exchange::NSE, kMar23);
    const std::string reports = testsupport::DayFileAddress(Exchange::NSE, kMar23, 2);
    server.Serve(reports, MarchDay(23));
    EXPECT_TRUE(Run(kMar23, kMar23)) << log.Text();
    EXPECT_EQ(log.Text(),
              "23-03-2020....from nse-equity 2 (nse-equity 1: HTTP 404)\r\n23-03-2020....Completed\r\n" + kClosing);
    EXPECT_EQ(Asked(archive), 1u);
    EXPECT_EQ(Asked(reports), 1u);
    for (const auto& seen : server.Requests())
        if (seen.target == testsupport::LoopbackServer::Target(reports))
            EXPECT_EQ(seen.referer, "https://www.nseindia.com/all-reports");
    const DateRecord record = Recorded(kMar23);
    EXPECT_EQ(record.outcome, DateOutcome::Completed);
    ASSERT_FALSE(record.files.empty());
    EXPECT_EQ(record.files[0].source, "nse-equity 2");
    EXPECT_EQ(record.files[0].address, reports);
    EXPECT_EQ(record.files[0].rows, 1613);
}

// A source that answers in JSON naming the file is followed once; the file's own address is kept.
TEST_F(SourceFallback, AReplyNamingTheFileIsFollowed) {
    const std::string named = "https://nsearchives.nseindia.com/archives/served/cm23MAR2020bhav.csv.zip";
    server.Serve(testsupport::DayFileAddress(Exchange::NSE, kMar23, 2), R"({"link":")" + named + R"("})");
    server.Serve(named, MarchDay(23));
    EXPECT_TRUE(Run(kMar23, kMar23)) << log.Text();
    EXPECT_EQ(Recorded(kMar23).files.at(0).address, named);
    EXPECT_EQ(Asked(named), 1u);
}

// A host that refuses the client (with fresh cookies too) is asked nothing more in the run; the other
// host's sources still are, and each date names what each source said.
TEST_F(SourceFallback, ARefusingHostIsAskedNoMore) {
    server.Serve(testsupport::DayFileAddress(Exchange::NSE, kMar23, 2), {Reply{403, "<html>Access Denied</html>"}});
    server.Serve(testsupport::DayFileAddress(Exchange::NSE, kMar24, 2), MarchDay(24));
    EXPECT_FALSE(Run(kMar23, kMar24));
    EXPECT_EQ(log.Text(),
              "23-03-2020....Error! HTTP 404; nse-equity 2: refused by the server (HTTP 403)\r\n"
              "24-03-2020....Error! HTTP 404; nse-equity 2: refused by the server (HTTP 403)\r\n" +
                  kClosing);
    EXPECT_EQ(Asked(testsupport::DayFileAddress(Exchange::NSE, kMar23, 2)), 2u);  // once more after the cookie step
    EXPECT_EQ(Asked(testsupport::DayFileAddress(Exchange::NSE, kMar24, 2)), 0u);
    EXPECT_EQ(Asked(testsupport::DayFileAddress(Exchange::NSE, kMar24)), 1u);
    EXPECT_EQ(Recorded(kMar24).reason, "HTTP 404; nse-equity 2: refused by the server (HTTP 403)");
}

// The user's own table moves the common-layout file: the run says so and follows it, and the ledger
// names the user's source. A table the program cannot read is refused with its line, and the shipped
// one is used.
TEST_F(SourceFallback, TheUsersTableIsFollowedAndABrokenOneRefused) {
    const std::string file = (t.program / kUserSourcesFileName).string();
    testsupport::WriteFile(file,
                           "; where my mirror keeps them\n[nse-equity-common]\n"
                           "1=https://mirror.example/cm/{date:YYYY}/{date:DDMMYYYY}.zip\n");
    const std::string day = CommonDay(Realdata("nse_udiff_excerpt/BhavCopy_NSE_CM_0_0_0_20260828_F_0000.head88.csv"));
    server.Serve("https://mirror.example/cm/2026/28082026.zip", day);
    EXPECT_TRUE(Run(kAug28, kAug28)) << log.Text();
    EXPECT_EQ(log.Text(), "Sources from " + file + " for nse-equity-common\r\n28-08-2026....Completed\r\n" + kClosing);
    EXPECT_EQ(Recorded(kAug28).files.at(0).source, "nse-equity-common 1 user");
    EXPECT_EQ(Asked(testsupport::DayFileAddress(Exchange::NSE, kAug28)), 0u);

    testsupport::WriteFile(file,
                           "[nse-equity-common]\n1=https://mirror.example/cm/{date:YYYY}/{date:DDMMYYYY}.zip\n"
                           "2=mirror.example/cm.zip\n");
    server.Serve(testsupport::DayFileAddress(Exchange::NSE, kAug28), day);
    EXPECT_TRUE(Run(kAug28, kAug28)) << log.Text();
    EXPECT_EQ(log.Text(), "Sources not used: " + file +
                              " line 3: not an http(s) address: mirror.example/cm.zip; the program's own are used\r\n"
                              "28-08-2026....Completed\r\n" +
                              kClosing);
    EXPECT_EQ(Recorded(kAug28).files.at(0).source, "nse-equity-common 1");
}

// A day file whose header lacks a column its converter reads ends the date with the column's name,
// in the log and the ledger; no other source is asked (the layout is the program's matter), and the
// earlier import file stays.
TEST_F(SourceFallback, AChangedLayoutEndsTheDateWithTheMissingColumn) {
    std::string text = Realdata("nse_udiff_excerpt/BhavCopy_NSE_CM_0_0_0_20260828_F_0000.head88.csv");
    for (size_t p = 0; (p = text.find("ClsPric", p)) != std::string::npos;) text.replace(p, 7, "ClsgPric");
    server.Serve(testsupport::DayFileAddress(Exchange::NSE, kAug28), CommonDay(text));
    testsupport::WriteFile(t.DataFolder(Exchange::NSE) + "/20260828.txt", "earlier");
    EXPECT_FALSE(Run(kAug28, kAug28));
    EXPECT_EQ(log.Text(), "28-08-2026....Error! layout changed: no column ClsPric\r\n" + kClosing);
    EXPECT_EQ(Recorded(kAug28).reason, "layout changed: no column ClsPric");
    EXPECT_EQ(Asked(testsupport::DayFileAddress(Exchange::NSE, kAug28, 2)), 0u);
    EXPECT_EQ(testsupport::ReadFile(t.DataFolder(Exchange::NSE) + "/20260828.txt"), "earlier");
}
