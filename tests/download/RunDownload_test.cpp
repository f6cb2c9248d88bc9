#include "download/RunDownload.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "app/modLedrovo.h"
#include "support/TempDir.h"

using namespace ledrovo;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {
struct FakeTransfer : IFileTransfer {
    std::map<std::string, std::string> served;  // address -> body
    std::vector<std::string> requests;
    bool StartDownloading(const std::string& src, const std::string& dest) override {
        requests.push_back(src);
        auto it = served.find(src);
        if (it == served.end()) return false;
        testsupport::WriteFile(dest, it->second);
        return true;
    }
    void AbortDownloading() override {}
};

struct FakeWatchdog : IWatchdog {
    int armed = 0, disarmed = 0;
    void Arm() override { ++armed; }
    void Disarm() override { ++disarmed; }
};

// Extraction writes the named members; converters record their calls.
struct FakeSteps : IRunSteps {
    std::map<std::string, std::vector<std::string>> members;  // archive file name -> member names
    bool extractOk = true, convertOk = true, indicesOk = true, throwInConvert = false, commonOk = true;
    std::vector<std::string> calls;
    bool Extract(const std::string& archive, const std::string& folder) override {
        calls.push_back("extract " + fs::path(archive).filename().string());
        if (!extractOk || !fs::exists(archive)) return false;
        for (const auto& m : members[fs::path(archive).filename().string()]) testsupport::WriteFile(fs::path(folder) / m, "data");
        return true;
    }
    bool FilterData(const std::string& dayFile, Date, bool oiFlag) override {
        calls.push_back("nse " + fs::path(dayFile).filename().string() + (oiFlag ? " oi" : " nooi") +
                        (fs::exists(dayFile) ? "" : " missing"));
        if (throwInConvert) throw std::runtime_error("boom");
        return convertOk;
    }
    bool FilterBSEData(const std::string& csv, const std::string& importFile, Date) override {
        calls.push_back("bse " + fs::path(csv).filename().string() + " " + fs::path(importFile).filename().string());
        return convertOk && fs::exists(csv);
    }
    bool FilterData1(const std::string& csv, Date) override {
        calls.push_back("fo " + fs::path(csv).filename().string());
        return convertOk && fs::exists(csv);
    }
    bool CommonToOldLayout(int exchange, const std::string& commonFile, const std::string& oldFile, Date) override {
        calls.push_back("common " + std::to_string(exchange) + " " + fs::path(commonFile).filename().string() + " " +
                        fs::path(oldFile).filename().string());
        if (!commonOk || !fs::exists(commonFile)) return false;
        testsupport::WriteFile(oldFile, "old layout");
        return true;
    }
    bool FilterFoUnits(const std::string& csv, Date) override {
        calls.push_back("fo-units " + fs::path(csv).filename().string());
        return convertOk && fs::exists(csv);
    }
    bool DownloadIndices(Date, Date) override {
        calls.push_back("indices");
        return indicesOk;
    }
};

class RunDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        modLedrovo::ResetRunState();
        for (int i = 0; i < 4; ++i) {
            modLedrovo::gDataFolder[i] = (dir / modLedrovo::DataFolderName(i)).string();
            fs::create_directories(modLedrovo::gDataFolder[i]);
        }
        controls.from = MakeDate(2011, 3, 4);  // Friday
        controls.to = MakeDate(2011, 3, 7);    // Monday
    }
    void TearDown() override { modLedrovo::ResetRunState(); }

    bool Run() {
        RunContext ctx{transfer, log, watchdog, controls, steps, [this] { ++closed; },
                       [this](const std::string& c) { caption = c; }, [this] { ++stopClicks; }};
        return RunDownload(ctx);
    }
    std::string Folder(int ex) const { return modLedrovo::gDataFolder[ex]; }

    TempDir dir;
    FakeTransfer transfer;
    MemoryLog log;
    FakeWatchdog watchdog;
    FixedControls controls;
    FakeSteps steps;
    int closed = 0, stopClicks = 0;
    std::string caption;
};

const std::string kNse04 = "https://nsearchives.nseindia.com/content/historical/EQUITIES/2011/MAR/cm04MAR2011bhav.csv.zip";
const std::string kNse07 = "https://nsearchives.nseindia.com/content/historical/EQUITIES/2011/MAR/cm07MAR2011bhav.csv.zip";
}  // namespace

TEST_F(RunDownloadTest, NseFridayToMonday) {
    transfer.served[kNse04] = "zip";
    transfer.served[kNse07] = "zip";
    transfer.served["https://nsearchives.nseindia.com/archives/equities/mto/MTO_07032011.DAT"] = "oi";
    steps.members["cm04MAR2011bhav.csv.zip"] = {"cm04MAR2011bhav.csv"};
    steps.members["cm07MAR2011bhav.csv.zip"] = {"cm07MAR2011bhav.csv"};
    EXPECT_TRUE(Run());
    EXPECT_EQ(log.Text(),
              "04-03-2011....Completed\r\n05-03-2011.....Weekday\r\n06-03-2011.....Weekday\r\n"
              "07-03-2011....Completed\r\n*** Use Export2AmiBroker Option to Export Downloaded Data\r\n");
    EXPECT_EQ(steps.calls, (std::vector<std::string>{"extract cm04MAR2011bhav.csv.zip", "nse 20110304.csv nooi",
                                                     "extract cm07MAR2011bhav.csv.zip", "nse 20110307.csv oi",
                                                     "indices"}));
    EXPECT_EQ(transfer.requests[1], "https://nsearchives.nseindia.com/archives/equities/mto/MTO_04032011.DAT");
    EXPECT_TRUE(fs::exists(Folder(0) + "/20110307OI.csv"));
    EXPECT_FALSE(fs::exists(Folder(0) + "/cm07MAR2011bhav.csv.zip"));  // archive and CSV removed
    EXPECT_FALSE(fs::exists(Folder(0) + "/cm07MAR2011bhav.csv"));
    EXPECT_EQ(watchdog.armed, 2);
    EXPECT_EQ(watchdog.disarmed, 2);
    EXPECT_EQ(caption, "E&xit");
    EXPECT_EQ(stopClicks, 0);
}

struct FailureCase {
    const char* name;
    bool served, extractOk, convertOk, throwInConvert;
    const char* status;
    bool converted;
};

class RunDownloadFailures : public RunDownloadTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RunDownloadFailures, DateLineTellsTheOutcome) {
    const auto& c = GetParam();
    controls.from = controls.to = MakeDate(2011, 3, 7);
    if (c.served) transfer.served[kNse07] = "zip";
    steps.members["cm07MAR2011bhav.csv.zip"] = {"CM07MAR2011BHAV.CSV"};  // other letter case
    steps.extractOk = c.extractOk;
    steps.convertOk = c.convertOk;
    steps.throwInConvert = c.throwInConvert;
    EXPECT_FALSE(Run());
    EXPECT_EQ(log.Text(), std::string("07-03-2011") + c.status +
                              "\r\n*** Use Export2AmiBroker Option to Export Downloaded Data\r\n");
    bool converted = false;
    for (const auto& call : steps.calls) converted |= call.rfind("nse ", 0) == 0;
    EXPECT_EQ(converted, c.converted);
    EXPECT_EQ(steps.calls.back(), "indices");  // the run went on
}

INSTANTIATE_TEST_SUITE_P(Cases, RunDownloadFailures,
    ::testing::Values(FailureCase{"missing", false, true, true, false, "....Error!", false},
                      FailureCase{"notAnArchive", true, false, true, false, "....Error!", false},
                      FailureCase{"conversionFailed", true, true, false, false, "....Error!", true},
                      FailureCase{"conversionThrew", true, true, true, true, "....Error!", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunDownloadTest, BseFindsTheCsvInAnyLetterCase) {
    modLedrovo::gExchange = modLedrovo::kBSE;
    controls.from = controls.to = MakeDate(2011, 3, 7);
    transfer.served["https://www.bseindia.com/download/BhavCopy/Equity/EQ070311_CSV.ZIP"] = "zip";
    steps.members["eq070311_csv.zip"] = {"EQ070311.CSV"};
    EXPECT_TRUE(Run());
    EXPECT_EQ(steps.calls[1], "bse EQ070311.CSV 20110307.txt");
    EXPECT_EQ(log.Text().substr(0, 25), "07-03-2011....Completed\r\n");
    EXPECT_FALSE(fs::exists(Folder(1) + "/eq070311_csv.zip"));
}

TEST_F(RunDownloadTest, FoFetchesTheLotFileOnlyWhenAskedOrMissing) {
    modLedrovo::gExchange = modLedrovo::kFO;
    controls.from = controls.to = MakeDate(2011, 3, 7);
    const std::string archive =
        "https://nsearchives.nseindia.com/content/historical/DERIVATIVES/2011/MAR/fo07MAR2011bhav.csv.zip";
    transfer.served[archive] = "zip";
    transfer.served["https://nsearchives.nseindia.com/content/fo/fo_mktlots.csv"] = "lots";
    steps.members["fo07MAR2011bhav.csv.zip"] = {"fo07MAR2011bhav.csv"};
    EXPECT_TRUE(Run());
    EXPECT_EQ(transfer.requests.size(), 2u);  // missing lot file fetched
    EXPECT_TRUE(fs::exists(Folder(2) + "/mktlots.csv"));
    transfer.requests.clear();
    EXPECT_TRUE(Run());
    EXPECT_EQ(transfer.requests, std::vector<std::string>{archive});  // present, not asked: one transfer
    controls.contract = true;
    transfer.requests.clear();
    EXPECT_TRUE(Run());
    EXPECT_EQ(transfer.requests.size(), 2u);
    EXPECT_EQ(log.Text().substr(0, 25), "07-03-2011....Completed\r\n");
}

TEST_F(RunDownloadTest, IndicesOnlyAndEmptyRangeHaveNoDateLines) {
    controls.downloadOption = modLedrovo::kIndicesOnly;
    EXPECT_TRUE(Run());
    EXPECT_EQ(log.Text(), "*** Use Export2AmiBroker Option to Export Downloaded Data\r\n");
    controls.downloadOption = 0;
    controls.from = MakeDate(2011, 3, 8);
    steps.indicesOk = false;
    EXPECT_FALSE(Run());  // a failed index download fails the run
    EXPECT_EQ(log.Text(), "*** Use Export2AmiBroker Option to Export Downloaded Data\r\n");
    EXPECT_TRUE(transfer.requests.empty());
}

TEST_F(RunDownloadTest, StopRequestedClosesWithoutFetchingMore) {
    modLedrovo::gStopRequested = true;
    EXPECT_FALSE(Run());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(transfer.requests.empty());
    EXPECT_EQ(log.Text(), "");
    // Weekend days before the stop test are still logged.
    controls.from = MakeDate(2011, 3, 5);
    closed = 0;
    EXPECT_FALSE(Run());
    EXPECT_EQ(log.Text(), "05-03-2011.....Weekday\r\n06-03-2011.....Weekday\r\n");
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(steps.calls.empty());  // no index download after a stop
}

TEST_F(RunDownloadTest, AutomaticModeClosesByItself) {
    modLedrovo::gAutoMode = true;
    controls.from = controls.to = MakeDate(2011, 3, 6);
    EXPECT_TRUE(Run());
    EXPECT_EQ(stopClicks, 1);
}

TEST(FindFileNoCase, FindsOtherLetterCase) {
    TempDir dir;
    testsupport::WriteFile(dir / "EQ070311.CSV", "x");
    EXPECT_EQ(FindFileNoCase((dir / "eq070311.csv").string()), (dir / "EQ070311.CSV").string());
    EXPECT_EQ(FindFileNoCase((dir / "eq080311.csv").string()), (dir / "eq080311.csv").string());
}

struct SourceCase {
    int exchange;
    Date date;
    const char* address;
    const char* localName;
    SourceKind kind;
    SourceLayout layout;
};

// Friday 5 July 2024 is the last day of the old archives; Monday 8 July the first of the common layout.
TEST(DaySources, OldArchivesBeforeTheCommonLayout) {
    const std::vector<SourceCase> cases = {
        {modLedrovo::kNSE, MakeDate(2024, 7, 5),
         "https://nsearchives.nseindia.com/content/historical/EQUITIES/2024/JUL/cm05JUL2024bhav.csv.zip",
         "cm05JUL2024bhav.csv.zip", SourceKind::Zip, SourceLayout::Old},
        {modLedrovo::kNSE, MakeDate(2024, 7, 8),
         "https://nsearchives.nseindia.com/content/cm/BhavCopy_NSE_CM_0_0_0_20240708_F_0000.csv.zip",
         "BhavCopy_NSE_CM_0_0_0_20240708_F_0000.csv.zip", SourceKind::Zip, SourceLayout::Common},
        {modLedrovo::kBSE, MakeDate(2024, 7, 5), "https://www.bseindia.com/download/BhavCopy/Equity/EQ050724_CSV.ZIP",
         "eq050724_csv.zip", SourceKind::Zip, SourceLayout::Old},
        {modLedrovo::kBSE, MakeDate(2026, 8, 28),
         "https://www.bseindia.com/download/BhavCopy/Equity/BhavCopy_BSE_CM_0_0_0_20260828_F_0000.CSV",
         "BhavCopy_BSE_CM_0_0_0_20260828_F_0000.CSV", SourceKind::PlainCsv, SourceLayout::Common},
        {modLedrovo::kFO, MakeDate(2011, 3, 7),
         "https://nsearchives.nseindia.com/content/historical/DERIVATIVES/2011/MAR/fo07MAR2011bhav.csv.zip",
         "fo07MAR2011bhav.csv.zip", SourceKind::Zip, SourceLayout::Old},
        {modLedrovo::kFO, MakeDate(2024, 7, 8),
         "https://nsearchives.nseindia.com/content/fo/BhavCopy_NSE_FO_0_0_0_20240708_F_0000.csv.zip",
         "BhavCopy_NSE_FO_0_0_0_20240708_F_0000.csv.zip", SourceKind::Zip, SourceLayout::Common},
    };
    for (const auto& c : cases) {
        const ArchiveSource src = DaySourceFor(c.exchange, c.date, "/data");
        EXPECT_EQ(src.address, c.address);
        EXPECT_EQ(src.localPath, std::string("/data/") + c.localName);
        EXPECT_EQ(src.kind, c.kind);
        EXPECT_EQ(src.layout, c.layout);
    }
    EXPECT_TRUE(DaySourceFor(modLedrovo::kMCX, MakeDate(2024, 7, 8), "/data").address.empty());
}

TEST_F(RunDownloadTest, CommonLayoutDateRewrittenThenConverted) {
    controls.from = controls.to = MakeDate(2024, 7, 8);
    const std::string nse = "https://nsearchives.nseindia.com/content/cm/BhavCopy_NSE_CM_0_0_0_20240708_F_0000.csv.zip";
    transfer.served[nse] = "zip";
    transfer.served["https://nsearchives.nseindia.com/archives/equities/mto/MTO_08072024.DAT"] = "oi";
    steps.members["BhavCopy_NSE_CM_0_0_0_20240708_F_0000.csv.zip"] = {"BhavCopy_NSE_CM_0_0_0_20240708_F_0000.csv"};
    EXPECT_TRUE(Run());
    EXPECT_EQ(steps.calls,
              (std::vector<std::string>{"extract BhavCopy_NSE_CM_0_0_0_20240708_F_0000.csv.zip",
                                        "common 0 BhavCopy_NSE_CM_0_0_0_20240708_F_0000.csv 20240708.csv",
                                        "nse 20240708.csv oi", "indices"}));
    EXPECT_EQ(log.Text().substr(0, 25), "08-07-2024....Completed\r\n");
    EXPECT_FALSE(fs::exists(Folder(0) + "/BhavCopy_NSE_CM_0_0_0_20240708_F_0000.csv"));

    // A file that is not the day's: error, no open-interest request, no conversion.
    steps.commonOk = false;
    steps.calls.clear();
    transfer.requests.clear();
    EXPECT_FALSE(Run());
    EXPECT_EQ(log.Text().substr(0, 22), "08-07-2024....Error!\r\n");
    EXPECT_EQ(transfer.requests, std::vector<std::string>{nse});
    EXPECT_EQ(steps.calls.size(), 3u);  // extract, common, indices

    // F&O: no lot file for the common layout; the contracts already hold units.
    modLedrovo::gExchange = modLedrovo::kFO;
    steps.commonOk = true;
    steps.calls.clear();
    transfer.requests.clear();
    transfer.served["https://nsearchives.nseindia.com/content/fo/BhavCopy_NSE_FO_0_0_0_20240708_F_0000.csv.zip"] = "zip";
    steps.members["BhavCopy_NSE_FO_0_0_0_20240708_F_0000.csv.zip"] = {"BhavCopy_NSE_FO_0_0_0_20240708_F_0000.csv"};
    EXPECT_TRUE(Run());
    EXPECT_EQ(transfer.requests.size(), 1u);
    EXPECT_EQ(steps.calls[1], "common 2 BhavCopy_NSE_FO_0_0_0_20240708_F_0000.csv fo08JUL2024bhav.csv");
    EXPECT_EQ(steps.calls[2], "fo-units fo08JUL2024bhav.csv");
}
