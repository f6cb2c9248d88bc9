#include "download/RunDownload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "base/RunLogLines.h"
#include "calendar/Sessions.h"
#include "support/DataRoot.h"
#include "support/ShippedAddresses.h"
#include "support/TempDir.h"

using namespace ledrovo;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {
// A step's plain answer as a result.
Result<> AsResult(bool ok) {
    return ok ? Result<>() : Fail("");
}

struct FakeTransfer : IFileTransfer {
    std::map<std::string, std::string> served;  // address -> body
    std::vector<std::string> requests;
    FetchResult Fetch(const std::string& src, const std::string& dest) override {
        requests.push_back(src);
        auto it = served.find(src);
        if (it == served.end()) return FailWith(failure);
        testsupport::WriteFile(dest, it->second);
        return Ok();
    }
    void Abort() override {}
    TransferFailure failure{TransferFailure::Kind::Other, 0, "not fetched"};  // of an address not served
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
    Result<> Extract(const std::string& archive, const std::string& folder) override {
        calls.push_back("extract " + fs::path(archive).filename().string());
        if (!extractOk || !fs::exists(archive)) return Fail("");
        for (const auto& m : members[fs::path(archive).filename().string()])
            testsupport::WriteFile(fs::path(folder) / m, "data");
        return Ok();
    }
    Result<> ConvertNse(const std::string& dayFile, Date, bool oiFlag) override {
        calls.push_back("nse " + fs::path(dayFile).filename().string() + (oiFlag ? " oi" : " nooi") +
                        (fs::exists(dayFile) ? "" : " missing"));
        if (throwInConvert) throw std::runtime_error("boom");
        return AsResult(convertOk);
    }
    Result<> ConvertBse(const std::string& csv, const std::string& importFile, Date) override {
        calls.push_back("bse " + fs::path(csv).filename().string() + " " + fs::path(importFile).filename().string());
        return AsResult(convertOk && fs::exists(csv));
    }
    Result<> ConvertFo(const std::string& csv, Date) override {
        calls.push_back("fo " + fs::path(csv).filename().string());
        return AsResult(convertOk && fs::exists(csv));
    }
    Result<> CommonToOldLayout(DayFileFormat format, const std::string& commonFile, const std::string& oldFile,
                               Date) override {
        calls.push_back(std::string("common ") +
                        (format == DayFileFormat::NseEquity ? "nse"
                         : format == DayFileFormat::NseFo   ? "fo"
                                                            : "bse") +
                        " " + fs::path(commonFile).filename().string() + " " + fs::path(oldFile).filename().string());
        if (!commonOk || !fs::exists(commonFile)) return Fail("");
        testsupport::WriteFile(oldFile, "old layout");
        return Ok();
    }
    Result<> ConvertFoUnits(const std::string& csv, Date) override {
        calls.push_back("fo-units " + fs::path(csv).filename().string());
        return AsResult(convertOk && fs::exists(csv));
    }
    Result<> DownloadIndices() override {
        calls.push_back("indices");
        if (stopInIndices) stop->RequestStop();  // Stop pressed during its transfers
        return AsResult(indicesOk && !stopInIndices);
    }
    // A weekday's holiday list is asked for (and recorded); a weekend day needs none.
    DayStatus Classify(Date d) override {
        if (IsWeekendWithoutSession(d)) return {DayKind::Weekend};
        if (IsWeekend(d)) return {DayKind::SpecialSession};
        asked.push_back(d);
        if (stopInHolidays) stop->RequestStop();  // Stop pressed while the list is asked for
        return {holidays.contains(d) ? DayKind::Holiday : DayKind::Session};
    }
    Listing DailyReportsEntry(std::string_view fileKey, Date d) override {
        listed.push_back(std::string(fileKey) + " " + FormatDate(d, "dd-mm-yyyy"));
        return listing;
    }
    void Unpublished(Date d) override { unpublished.push_back(d); }
    bool stopInIndices = false, stopInHolidays = false;
    Listing listing;                  // what the daily-reports list says (none could be read)
    std::vector<std::string> listed;  // the entries asked of it
    std::vector<Date> unpublished;
    std::set<Date> holidays;
    std::vector<Date> asked;  // the dates asked about
    StopToken* stop = nullptr;
};

struct NoProgress : ITransferProgress {
    int resets = 0;
    void ResetBar() override { ++resets; }
    void Progress(long, long) override {}
};

class RunDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.MakeDataFolders();
        steps.stop = &stop;
        request.programFolder = t.program.str();
        UseExchange(Exchange::NSE);
        request.from = MakeDate(2011, 3, 4);  // Friday
        request.to = MakeDate(2011, 3, 7);    // Monday
    }
    void UseExchange(ledrovo::Exchange exchange) {
        request.exchange = exchange;
        request.dataFolder = Folder(exchange);
    }
    // Each run's own log, as each run has its own window.
    bool Run() {
        log = LogLines();
        const RunEvents events{&log};
        RunSinks sinks{events, progress, watchdog, stop, passwords, t.today, clock};
        result = RunDownload(request, sinks, transfer, steps, sources);
        return result.Succeeded();
    }
    std::string Folder(ledrovo::Exchange ex) const { return t.DataFolder(ex); }

    testsupport::DataRoot t;
    FakeTransfer transfer;
    LogLines log;
    NoProgress progress;
    FakeWatchdog watchdog;
    StopToken stop;
    ArchivePasswords passwords{testsupport::NoPassword};
    DownloadRequest request;
    DownloadResult result;
    FakeSteps steps;
    WaitClock clock;  // none: no run waits
    SourceTable sources = testsupport::ShippedSources();
};

// The delivery file, as the exchange lays it out, and replies that are not one.
constexpr char kDelivery[] =
    "Security Wise Delivery Position - Compulsory Rolling Settlement\r\n10,MTO,07032011,432874853,0001997\r\n"
    "Trade Date <07-MAR-2011>,Settlement Type <N>,Settlement No <2011046>,Settlement Date <09-MAR-2011>\r\n"
    "Record Type,Sr No,Name of Security,Type,Quantity Traded,Deliverable Quantity(gross across client level),"
    "% of Deliverable Quantity to Traded Quantity\r\n20,1,20MICRONS,EQ,59426,29853,50.24\r\n"
    "20,2,3IINFOTECH,EQ,1032331,1032331,100.00\r\n";
constexpr char kDeliveryCut[] =
    "Security Wise Delivery Position - Compulsory Rolling Settlement\r\n10,MTO,07032011,432874853,0001997\r\n"
    "Trade Date <07-MAR-2011>,Settlement Type <N>,Settlement No <2011046>,Settlement Date <09-MAR-2011>\r\n"
    "Record Type,Sr No,Name of Security,Type,Quantity Traded,Deliverable Quantity(gross across client level),"
    "% of Deliverable Quantity to Traded Quantity\r\n20,1,20MICRONS,EQ,59426,29853,50.24\r\n20,2,3IINF";
constexpr char kDeliveryQuantityCut[] =
    "Security Wise Delivery Position - Compulsory Rolling Settlement\r\n10,MTO,07032011,432874853,0001997\r\n"
    "Trade Date <07-MAR-2011>,Settlement Type <N>,Settlement No <2011046>,Settlement Date <09-MAR-2011>\r\n"
    "Record Type,Sr No,Name of Security,Type,Quantity Traded,Deliverable Quantity(gross across client level),"
    "% of Deliverable Quantity to Traded Quantity\r\n20,1,20MICRONS,EQ,59426,29853,50.24\r\n"
    "20,2,3IINFOTECH,EQ,1032331,10";
constexpr char kDeliveryTitleOnly[] = "Security Wise Delivery Position - Compulsory Rolling Settlement\r\n";
constexpr char kDeliveryWithoutRecords[] =
    "Security Wise Delivery Position - Compulsory Rolling Settlement\r\n10,MTO,07032011,432874853,0001997\r\n"
    "Trade Date <07-MAR-2011>,Settlement Type <N>,Settlement No <2011046>,Settlement Date <09-MAR-2011>\r\n"
    "Record Type,Sr No,Name of Security,Type,Quantity Traded,Deliverable Quantity(gross across client level),"
    "% of Deliverable Quantity to Traded Quantity\r\n";
// Records without the lines before them: the first two would be passed over as such lines.
constexpr char kDeliveryWithoutColumnNames[] =
    "Security Wise Delivery Position - Compulsory Rolling Settlement\r\n20,1,20MICRONS,EQ,59426,29853,50.24\r\n"
    "20,2,3IINFOTECH,EQ,1032331,1032331,100.00\r\n20,3,3MINDIA,EQ,1,1,100.00\r\n20,4,AARTIDRUGS,EQ,1,1,100.00\r\n";
constexpr char kPage[] =
    "<!DOCTYPE html>\n<html>\n<head>\n<title>404 Not Found</title>\n</head>\n<body>\n<h1>Not Found</h1>\n"
    "<p>The requested URL was not found on this server.</p>\n</body>\n</html>\n";
const std::string kOi07 = "https://nsearchives.nseindia.com/archives/equities/mto/MTO_07032011.DAT";
const std::string kLotAddress = "https://nsearchives.nseindia.com/content/fo/fo_mktlots.csv";

const std::string kNse04 =
    "https://nsearchives.nseindia.com/content/historical/EQUITIES/2011/MAR/cm04MAR2011bhav.csv.zip";
const std::string kNse07 =
    "https://nsearchives.nseindia.com/content/historical/EQUITIES/2011/MAR/cm07MAR2011bhav.csv.zip";
}  // namespace

TEST_F(RunDownloadTest, NseFridayToMonday) {
    transfer.served[kNse04] = "zip";
    transfer.served[kNse07] = "zip";
    transfer.served[kOi07] = kDelivery;
    steps.members["cm04MAR2011bhav.csv.zip"] = {"cm04MAR2011bhav.csv"};
    steps.members["cm07MAR2011bhav.csv.zip"] = {"cm07MAR2011bhav.csv"};
    EXPECT_TRUE(Run());
    EXPECT_EQ(log.Text(),
              "04-03-2011....Completed\r\n05-03-2011.....Weekday\r\n06-03-2011.....Weekday\r\n"
              "07-03-2011....Completed\r\n*** Use Export2AmiBroker Option to Export Downloaded Data\r\n");
    EXPECT_EQ(steps.calls,
              (std::vector<std::string>{"extract cm04MAR2011bhav.csv.zip", "nse 20110304.csv nooi",
                                        "extract cm07MAR2011bhav.csv.zip", "nse 20110307.csv oi", "indices"}));
    EXPECT_EQ(transfer.requests[1], "https://nsearchives.nseindia.com/archives/equities/mto/MTO_04032011.DAT");
    EXPECT_TRUE(fs::exists(Folder(Exchange::NSE) + "/20110307OI.csv"));
    EXPECT_FALSE(fs::exists(Folder(Exchange::NSE) + "/cm07MAR2011bhav.csv.zip"));  // archive and CSV removed
    EXPECT_FALSE(fs::exists(Folder(Exchange::NSE) + "/cm07MAR2011bhav.csv"));
    EXPECT_EQ(watchdog.armed, 2);
    EXPECT_EQ(watchdog.disarmed, 2);
    EXPECT_EQ(progress.resets, 2);
    const Date fri = MakeDate(2011, 3, 4), sat = MakeDate(2011, 3, 5), sun = MakeDate(2011, 3, 6);
    EXPECT_EQ(result.dates, (std::vector<DateResult>{{fri, DateOutcome::Completed, ""},
                                                     {sat, DateOutcome::Weekend, ""},
                                                     {sun, DateOutcome::Weekend, ""},
                                                     {request.to, DateOutcome::Completed, ""}}));
    EXPECT_EQ(result.indices, IndexOutcome::Completed);
}

struct FailureCase {
    const char* name;
    bool served, extractOk, convertOk, throwInConvert;
    const char* oiBody;  // the open-interest reply; null: not served
    const char* status;
    const char* conversion;  // the converter's call, "" when it was not called
    bool oiAsked;
};

class RunDownloadFailures : public RunDownloadTest, public ::testing::WithParamInterface<FailureCase> {};

// The open-interest file is asked for only once the day file is there, and is used only when it is
// one; a failed date leaves nothing in the data folder, and neither does a rejected reply.
TEST_P(RunDownloadFailures, DateLineTellsTheOutcome) {
    const auto& c = GetParam();
    request.from = request.to = MakeDate(2011, 3, 7);
    if (c.served) transfer.served[kNse07] = "zip";
    if (c.oiBody) transfer.served[kOi07] = c.oiBody;
    steps.members["cm07MAR2011bhav.csv.zip"] = {"CM07MAR2011BHAV.CSV"};  // other letter case
    steps.extractOk = c.extractOk;
    steps.convertOk = c.convertOk;
    steps.throwInConvert = c.throwInConvert;
    const bool completed = std::string(c.status) == "....Completed";
    EXPECT_EQ(Run(), completed);
    EXPECT_EQ(log.Text(), std::string("07-03-2011") + c.status +
                              "\r\n*** Use Export2AmiBroker Option to Export Downloaded Data\r\n");
    std::string conversion;
    for (const auto& call : steps.calls)
        if (call.rfind("nse ", 0) == 0) conversion = call;
    EXPECT_EQ(conversion, c.conversion);
    EXPECT_EQ(std::count(transfer.requests.begin(), transfer.requests.end(), kOi07), c.oiAsked ? 1 : 0);
    EXPECT_EQ(steps.calls.back(), "indices");  // the run went on
    // The fake converter consumes nothing: a completed date keeps its day file (and the
    // open-interest file it was given).
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(Folder(Exchange::NSE))) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected;
    if (completed) expected.push_back("20110307.csv");
    if (completed && conversion.find(" oi") != std::string::npos) expected.push_back("20110307OI.csv");
    EXPECT_EQ(left, expected);
}

// The converter's call with and without the open-interest file.
constexpr char kWithOi[] = "nse 20110307.csv oi";
constexpr char kNoOi[] = "nse 20110307.csv nooi";

INSTANTIATE_TEST_SUITE_P(
    Cases, RunDownloadFailures,
    ::testing::Values(
        // Every error names its reason after the status word, and the result keeps it.
        // Neither source has it: the first one's reason, then the second's.
        FailureCase{"missing", false, true, true, false, kDelivery, "....Error! not fetched; nse-equity 2: not fetched",
                    "", false},
        FailureCase{"notAnArchive", true, false, true, false, kDelivery,
                    "....Error! archive damaged; nse-equity 2: not fetched", "", false},
        FailureCase{"conversionFailed", true, true, false, false, kDelivery, "....Error! conversion failed", kWithOi,
                    true},
        FailureCase{"conversionThrew", true, true, true, true, kDelivery, "....Error! boom", kWithOi, true},
        FailureCase{"deliveryFile", true, true, true, false, kDelivery, "....Completed", kWithOi, true},
        FailureCase{"noDeliveryFile", true, true, true, false, nullptr, "....Completed", kNoOi, true},
        FailureCase{"deliveryIsAPage", true, true, true, false, kPage, "....Completed", kNoOi, true},
        FailureCase{"deliveryEmpty", true, true, true, false, "", "....Completed", kNoOi, true},
        FailureCase{"deliveryRecordCut", true, true, true, false, kDeliveryCut, "....Completed", kNoOi, true},
        // Cut where the last record still has its six fields, its quantity short of digits.
        FailureCase{"deliveryQuantityCut", true, true, true, false, kDeliveryQuantityCut, "....Completed", kNoOi, true},
        FailureCase{"deliveryTitleOnly", true, true, true, false, kDeliveryTitleOnly, "....Completed", kNoOi, true},
        FailureCase{"deliveryWithoutRecords", true, true, true, false, kDeliveryWithoutRecords, "....Completed", kNoOi,
                    true},
        FailureCase{"deliveryWithoutColumnNames", true, true, true, false, kDeliveryWithoutColumnNames, "....Completed",
                    kNoOi, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunDownloadTest, BseFindsTheCsvInAnyLetterCase) {
    UseExchange(Exchange::BSE);
    request.from = request.to = MakeDate(2011, 3, 7);
    transfer.served["https://www.bseindia.com/download/BhavCopy/Equity/EQ070311_CSV.ZIP"] = "zip";
    steps.members["eq070311_csv.zip"] = {"EQ070311.CSV"};
    EXPECT_TRUE(Run());
    EXPECT_EQ(steps.calls[1], "bse EQ070311.CSV 20110307.txt");
    EXPECT_EQ(log.Text().substr(0, 25), "07-03-2011....Completed\r\n");
    EXPECT_FALSE(fs::exists(Folder(Exchange::BSE) + "/eq070311_csv.zip"));
}

TEST_F(RunDownloadTest, FoFetchesTheLotFileOnlyWhenAskedOrMissing) {
    UseExchange(Exchange::FO);
    request.from = request.to = MakeDate(2011, 3, 7);
    const std::string archive =
        "https://nsearchives.nseindia.com/content/historical/DERIVATIVES/2011/MAR/fo07MAR2011bhav.csv.zip";
    transfer.served[archive] = "zip";
    const std::string lots = testsupport::ReadFile(fs::path(LEDROVO_REALDATA_DIR) / "fo_mktlots/fo_mktlots.csv");
    transfer.served[kLotAddress] = lots;
    steps.members["fo07MAR2011bhav.csv.zip"] = {"fo07MAR2011bhav.csv"};
    EXPECT_TRUE(Run());
    EXPECT_EQ(transfer.requests.size(), 2u);  // missing lot file fetched
    EXPECT_TRUE(testsupport::ReadFile(Folder(Exchange::FO) + "/mktlots.csv") == lots) << "not the lot file served";
    transfer.requests.clear();
    EXPECT_TRUE(Run());
    EXPECT_EQ(transfer.requests, std::vector<std::string>{archive});  // present, not asked: one transfer
    request.refreshLotFile = true;
    transfer.requests.clear();
    EXPECT_TRUE(Run());
    EXPECT_EQ(transfer.requests.size(), 2u);
    EXPECT_EQ(log.Text().substr(0, 25), "07-03-2011....Completed\r\n");
}

namespace {
const std::string kRealLots = testsupport::ReadFile(fs::path(LEDROVO_REALDATA_DIR) / "fo_mktlots/fo_mktlots.csv");

// The first n lines of the real lot file, each with its line break.
std::string LotLines(size_t n) {
    size_t end = 0;
    for (size_t i = 0; i < n; ++i) end = kRealLots.find('\n', end) + 1;
    return kRealLots.substr(0, end);
}

// The real lot file with the first from replaced by to.
std::string LotsWith(const std::string& from, const std::string& to) {
    std::string text = kRealLots;
    return text.replace(text.find(from), from.size(), to);
}

struct LotReply {
    const char* name;
    std::string body;
};

class FoLotReply : public RunDownloadTest, public ::testing::WithParamInterface<LotReply> {};
}  // namespace

// A lot-file reply that is no lot file counts as not fetched: the lot file on disk stays as it was
// and the date converts with it; without one the date fails unconverted. The reply is not kept.
TEST_P(FoLotReply, IsNotKept) {
    UseExchange(Exchange::FO);
    request.from = request.to = MakeDate(2011, 3, 7);
    request.refreshLotFile = true;
    const std::string archive =
        "https://nsearchives.nseindia.com/content/historical/DERIVATIVES/2011/MAR/fo07MAR2011bhav.csv.zip";
    transfer.served[archive] = "zip";
    steps.members["fo07MAR2011bhav.csv.zip"] = {"fo07MAR2011bhav.csv"};
    auto files = [this] {
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(Folder(Exchange::FO))) left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        return left;
    };
    transfer.served[kLotAddress] = GetParam().body;
    EXPECT_FALSE(Run());
    EXPECT_EQ(log.Text().substr(0, 34), "07-03-2011....Error! no lot file\r\n");
    EXPECT_EQ(steps.calls, std::vector<std::string>{"indices"});  // nothing unpacked, nothing converted
    EXPECT_EQ(files(), std::vector<std::string>{});

    testsupport::WriteFile(Folder(Exchange::FO) + "/mktlots.csv", kRealLots);
    steps.calls.clear();
    EXPECT_TRUE(Run());
    EXPECT_EQ(log.Text().substr(0, 25), "07-03-2011....Completed\r\n");
    EXPECT_EQ(steps.calls[1], "fo fo07MAR2011bhav.csv");
    EXPECT_TRUE(testsupport::ReadFile(Folder(Exchange::FO) + "/mktlots.csv") == kRealLots)
        << "the lot file was replaced";
    EXPECT_EQ(files(), (std::vector<std::string>{"fo07MAR2011bhav.csv", "mktlots.csv"}));  // the fake keeps its csv
}

INSTANTIATE_TEST_SUITE_P(
    Replies, FoLotReply,
    ::testing::Values(LotReply{"page", kPage}, LotReply{"empty", ""},
                      LotReply{"cutInsideARecord", kRealLots.substr(0, 400)},
                      // Cut at a line end: every line whole, but too few underlyings for a lot file.
                      LotReply{"headerOnly", LotLines(1)}, LotReply{"indicesOnly", LotLines(12)},
                      // Cut right before the last line break: the last line may have lost its end.
                      LotReply{"lastLineWithoutItsEnd", kRealLots.substr(0, kRealLots.size() - 1)},
                      LotReply{"lotOfZero", LotsWith(",75         ,", ",0          ,")},
                      LotReply{"lotNotWhole", LotsWith(",75         ,", ",7.5        ,")},
                      LotReply{"lotNotANumber", LotsWith(",75         ,", ",nan        ,")}),
    [](const auto& info) { return std::string(info.param.name); });

// Stop pressed during the index step: the run ends there, as at a date's stop test.
TEST_F(RunDownloadTest, StopDuringTheIndexStepEndsTheRun) {
    request.option = kIndicesOnly;
    steps.stopInIndices = true;
    EXPECT_FALSE(Run());
    EXPECT_EQ(steps.calls, std::vector<std::string>{"indices"});
    EXPECT_EQ(log.Text(), "");  // no closing line
    EXPECT_TRUE(result.stopped);
}

TEST_F(RunDownloadTest, IndicesOnlyAndEmptyRangeHaveNoDateLines) {
    request.option = kIndicesOnly;
    EXPECT_TRUE(Run());
    EXPECT_EQ(log.Text(), "*** Use Export2AmiBroker Option to Export Downloaded Data\r\n");
    request.option = kEodAndIndices;
    request.from = MakeDate(2011, 3, 8);
    steps.indicesOk = false;
    EXPECT_FALSE(Run());  // a failed index download fails the run
    EXPECT_EQ(log.Text(), "*** Use Export2AmiBroker Option to Export Downloaded Data\r\n");
    EXPECT_TRUE(transfer.requests.empty());
}

TEST_F(RunDownloadTest, StopRequestedEndsWithoutFetchingMore) {
    stop.RequestStop();
    EXPECT_FALSE(Run());
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(transfer.requests.empty());
    EXPECT_EQ(log.Text(), "");
    // Weekend days before the next request are still logged.
    request.from = MakeDate(2011, 3, 5);
    EXPECT_FALSE(Run());
    EXPECT_EQ(log.Text(), "05-03-2011.....Weekday\r\n06-03-2011.....Weekday\r\n");
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(steps.calls.empty());  // no index download after a stop
}

// A run without an index step (end-of-day files only, or no index selected) asks nothing of it.
TEST_F(RunDownloadTest, NoIndexStepWhenNotWanted) {
    request.from = request.to = MakeDate(2011, 3, 6);
    request.indexStep = false;
    EXPECT_TRUE(Run());
    EXPECT_TRUE(steps.calls.empty());
    EXPECT_EQ(result.indices, IndexOutcome::NotRun);
}

// A listed holiday is no date to fetch and no failure; the weekdays around it are fetched.
TEST_F(RunDownloadTest, ListedHolidayIsNotFetched) {
    const std::string kThu =
        "https://nsearchives.nseindia.com/content/historical/EQUITIES/2024/JAN/cm25JAN2024bhav.csv.zip";
    const std::string kMon =
        "https://nsearchives.nseindia.com/content/historical/EQUITIES/2024/JAN/cm29JAN2024bhav.csv.zip";
    transfer.served[kThu] = transfer.served[kMon] = "zip";
    steps.members["cm25JAN2024bhav.csv.zip"] = {"cm25JAN2024bhav.csv"};
    steps.members["cm29JAN2024bhav.csv.zip"] = {"cm29JAN2024bhav.csv"};
    steps.holidays = {MakeDate(2024, 1, 26)};
    request.from = MakeDate(2024, 1, 25);  // Thursday
    request.to = MakeDate(2024, 1, 29);    // Monday
    EXPECT_TRUE(Run());
    EXPECT_EQ(log.Text(),
              "25-01-2024....Completed\r\n26-01-2024....Holiday\r\n27-01-2024.....Weekday\r\n"
              "28-01-2024.....Weekday\r\n29-01-2024....Completed\r\n"
              "*** Use Export2AmiBroker Option to Export Downloaded Data\r\n");
    EXPECT_EQ(std::count(transfer.requests.begin(), transfer.requests.end(), kThu), 1);
    EXPECT_EQ(std::count(transfer.requests.begin(), transfer.requests.end(), kMon), 1);
    for (const auto& r : transfer.requests) EXPECT_EQ(r.find("26JAN2024"), std::string::npos) << r;
    // Weekends are never looked up.
    EXPECT_EQ(steps.asked, (std::vector<Date>{MakeDate(2024, 1, 25), MakeDate(2024, 1, 26), MakeDate(2024, 1, 29)}));

    // A holiday alone: a scheduled run on it succeeds.
    request.from = request.to = MakeDate(2024, 1, 26);
    transfer.requests.clear();
    EXPECT_TRUE(Run());
    EXPECT_EQ(log.Text(), "26-01-2024....Holiday\r\n*** Use Export2AmiBroker Option to Export Downloaded Data\r\n");
    EXPECT_TRUE(transfer.requests.empty());
    EXPECT_EQ(result.dates, (std::vector<DateResult>{{request.to, DateOutcome::Holiday, ""}}));

    // Unlisted (no list could be had): fetched, and missing, as before.
    steps.holidays.clear();
    EXPECT_FALSE(Run());
    EXPECT_EQ(log.Text().substr(0, log.Text().find("\r\n")),
              "26-01-2024....Error! not fetched; nse-equity 2: not fetched");
}

// Stop pressed while the holiday list is asked for ends the run before the date is fetched.
TEST_F(RunDownloadTest, StopWhileTheHolidayListIsAskedFor) {
    steps.stopInHolidays = true;
    EXPECT_FALSE(Run());
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(transfer.requests.empty());
    EXPECT_EQ(log.Text(), "");
}

TEST(FindFileNoCase, FindsOtherLetterCase) {
    TempDir dir;
    testsupport::WriteFile(dir / "EQ070311.CSV", "x");
    EXPECT_EQ(FindFileNoCase((dir / "eq070311.csv").string()), (dir / "EQ070311.CSV").string());
    EXPECT_EQ(FindFileNoCase((dir / "eq080311.csv").string()), (dir / "eq080311.csv").string());
}

struct SourceCase {
    Exchange exchange;
    Date date;
    const char* address;  // the first source's, as shipped
    const char* localName;
    const char* dayFileName;  // what the converter reads
    SourceKind kind;
    SourceLayout layout;
};

// Friday 5 July 2024 is the last day of the old archives; Monday 8 July the first of the common layout.
TEST(DaySources, OldArchivesBeforeTheCommonLayout) {
    const std::vector<SourceCase> cases = {
        {Exchange::NSE, MakeDate(2024, 7, 5),
         "https://nsearchives.nseindia.com/content/historical/EQUITIES/2024/JUL/cm05JUL2024bhav.csv.zip",
         "cm05JUL2024bhav.csv.zip", "20240705.csv", SourceKind::Zip, SourceLayout::Old},
        {Exchange::NSE, MakeDate(2024, 7, 8),
         "https://nsearchives.nseindia.com/content/cm/BhavCopy_NSE_CM_0_0_0_20240708_F_0000.csv.zip",
         "BhavCopy_NSE_CM_0_0_0_20240708_F_0000.csv.zip", "20240708.csv", SourceKind::Zip, SourceLayout::Common},
        {Exchange::BSE, MakeDate(2024, 7, 5), "https://www.bseindia.com/download/BhavCopy/Equity/EQ050724_CSV.ZIP",
         "eq050724_csv.zip", "eq050724.csv", SourceKind::Zip, SourceLayout::Old},
        {Exchange::BSE, MakeDate(2026, 8, 28),
         "https://www.bseindia.com/download/BhavCopy/Equity/BhavCopy_BSE_CM_0_0_0_20260828_F_0000.CSV",
         "BhavCopy_BSE_CM_0_0_0_20260828_F_0000.CSV", "eq280826.csv", SourceKind::PlainCsv, SourceLayout::Common},
        {Exchange::FO, MakeDate(2011, 3, 7),
         "https://nsearchives.nseindia.com/content/historical/DERIVATIVES/2011/MAR/fo07MAR2011bhav.csv.zip",
         "fo07MAR2011bhav.csv.zip", "fo07MAR2011bhav.csv", SourceKind::Zip, SourceLayout::Old},
        {Exchange::FO, MakeDate(2024, 7, 8),
         "https://nsearchives.nseindia.com/content/fo/BhavCopy_NSE_FO_0_0_0_20240708_F_0000.csv.zip",
         "BhavCopy_NSE_FO_0_0_0_20240708_F_0000.csv.zip", "fo08JUL2024bhav.csv", SourceKind::Zip, SourceLayout::Common},
    };
    for (const auto& c : cases) {
        const DayFile file = DayFileFor(c.exchange, c.date, "/data");
        EXPECT_EQ(testsupport::ShippedAddress(file.section, c.date), c.address);
        EXPECT_EQ(file.localPath, std::string("/data/") + c.localName);
        EXPECT_EQ(file.dayFilePath, std::string("/data/") + c.dayFileName);
        EXPECT_EQ(file.kind, c.kind);
        EXPECT_EQ(file.layout, c.layout);
    }
    EXPECT_TRUE(DayFileFor(Exchange::MCX, MakeDate(2024, 7, 8), "/data").section.empty());
}

TEST_F(RunDownloadTest, CommonLayoutDateRewrittenThenConverted) {
    request.from = request.to = MakeDate(2024, 7, 8);
    const std::string nse = "https://nsearchives.nseindia.com/content/cm/BhavCopy_NSE_CM_0_0_0_20240708_F_0000.csv.zip";
    transfer.served[nse] = "zip";
    transfer.served["https://nsearchives.nseindia.com/archives/equities/mto/MTO_08072024.DAT"] = kDelivery;
    steps.members["BhavCopy_NSE_CM_0_0_0_20240708_F_0000.csv.zip"] = {"BhavCopy_NSE_CM_0_0_0_20240708_F_0000.csv"};
    EXPECT_TRUE(Run());
    EXPECT_EQ(steps.calls,
              (std::vector<std::string>{"extract BhavCopy_NSE_CM_0_0_0_20240708_F_0000.csv.zip",
                                        "common nse BhavCopy_NSE_CM_0_0_0_20240708_F_0000.csv 20240708.csv",
                                        "nse 20240708.csv oi", "indices"}));
    EXPECT_EQ(log.Text().substr(0, 25), "08-07-2024....Completed\r\n");
    EXPECT_FALSE(fs::exists(Folder(Exchange::NSE) + "/BhavCopy_NSE_CM_0_0_0_20240708_F_0000.csv"));

    // A file that is not the day's: the other sources are asked, then an error, no open-interest
    // request, no conversion.
    steps.commonOk = false;
    steps.calls.clear();
    transfer.requests.clear();
    EXPECT_FALSE(Run());
    EXPECT_EQ(log.Text().substr(0, log.Text().find("\r\n")),
              "08-07-2024....Error! not the day's file; nse-equity-common 2: not fetched; nse-equity-common 3: the "
              "exchange's daily reports could not be read");
    EXPECT_EQ(transfer.requests,
              (std::vector<std::string>{nse, testsupport::DayFileAddress(Exchange::NSE, request.from, 2)}));
    EXPECT_EQ(steps.listed, std::vector<std::string>{"CM-UDIFF-BHAVCOPY-CSV 08-07-2024"});
    EXPECT_EQ(steps.calls.size(), 3u);  // extract, common, indices

    // F&O: no lot file for the common layout; the contracts already hold units.
    UseExchange(Exchange::FO);
    steps.commonOk = true;
    steps.calls.clear();
    transfer.requests.clear();
    transfer.served["https://nsearchives.nseindia.com/content/fo/BhavCopy_NSE_FO_0_0_0_20240708_F_0000.csv.zip"] =
        "zip";
    steps.members["BhavCopy_NSE_FO_0_0_0_20240708_F_0000.csv.zip"] = {"BhavCopy_NSE_FO_0_0_0_20240708_F_0000.csv"};
    EXPECT_TRUE(Run());
    EXPECT_EQ(transfer.requests.size(), 1u);
    EXPECT_EQ(steps.calls[1], "common fo BhavCopy_NSE_FO_0_0_0_20240708_F_0000.csv fo08JUL2024bhav.csv");
    EXPECT_EQ(steps.calls[2], "fo-units fo08JUL2024bhav.csv");
}

namespace {
// Today is Tuesday 15 December 2026, by a clock whose pauses only move its time on.
const Date kToday = MakeDate(2026, 12, 15);

enum class NotThere { NotFound, Page, Empty, Unlisted, ServerError };

struct WaitCase {
    const char* name;
    bool today;          // else the day before
    int startAt, until;  // minutes of the day
    int publishedAt;     // -1: never
    NotThere reply;      // the answer before it is published
    const char* lines;   // the date's log lines
    DateOutcome outcome;
    int fileAsked;  // requests for the day file
};

constexpr int At(int hour, int minute) {
    return hour * 60 + minute;
}

class WaitingRun : public RunDownloadTest {
protected:
    void SetUp() override {
        RunDownloadTest::SetUp();
        t.today = [] { return kToday; };
        request.waitForToday = true;
        request.indexStep = false;
        clock = {[this] { return std::chrono::floor<std::chrono::seconds>(now); },
                 [this](std::chrono::milliseconds d) {
                     ++sleeps;
                     now += d;
                     onSleep();
                 }};
    }
    // The day's file as the exchange publishes it from `at` on (and its daily reports list it).
    void Publish(Date d, int at, NotThere before) {
        const DayFile file = DayFileFor(Exchange::NSE, d, "");
        const std::string address = testsupport::DayFileAddress(Exchange::NSE, d);
        steps.members[fs::path(file.localPath).filename().string()] = {fs::path(file.memberPath).filename().string()};
        const auto published = [=, this] { return at >= 0 && now >= Minute(d, at); };
        const auto update = [=, this] {
            transfer.served.erase(address);
            steps.listing = {};
            if (published()) {
                transfer.served[address] = "zip";
                if (before == NotThere::Unlisted) steps.listing = {Listing::State::Listed, address};
            } else if (before == NotThere::Page) {
                transfer.served[address] = kPage;
            } else if (before == NotThere::Empty) {
                transfer.served[address] = "";
            } else if (before == NotThere::Unlisted) {
                steps.listing = {Listing::State::NotYet, ""};
            }
            transfer.failure = {TransferFailure::Kind::Http, before == NotThere::ServerError ? 503 : 404};
        };
        update();
        onSleep = update;
    }
    static std::chrono::sys_time<std::chrono::milliseconds> Minute(Date d, int minute) {
        return std::chrono::sys_days(d) + std::chrono::minutes(minute);
    }

    std::chrono::sys_time<std::chrono::milliseconds> now;
    int sleeps = 0;
    std::function<void()> onSleep = [] {};
};

class WaitForToday : public WaitingRun, public ::testing::WithParamInterface<WaitCase> {};

// One log line per wait with its reason and the next try; the deadline ends the waits with a
// result of its own; earlier dates and answers that are no "not yet" never wait.
TEST_P(WaitForToday, TriesAgainUntilPublishedOrTheDeadline) {
    const auto& c = GetParam();
    const Date d = c.today ? kToday : kToday - std::chrono::days{1};
    request.from = request.to = d;
    request.retryInterval = std::chrono::seconds(900);
    request.retryUntil = std::chrono::minutes(c.until);
    now = Minute(kToday, c.startAt);
    Publish(d, c.publishedAt, c.reply);

    const bool completed = c.outcome == DateOutcome::Completed;
    EXPECT_EQ(Run(), completed);
    EXPECT_EQ(log.Text(), std::string(c.lines) + "*** Use Export2AmiBroker Option to Export Downloaded Data\r\n");
    ASSERT_EQ(result.dates.size(), 1u);
    EXPECT_EQ(result.dates[0].outcome, c.outcome);
    EXPECT_EQ(result.Late(), c.outcome == DateOutcome::NotPublished);
    const std::string address = testsupport::DayFileAddress(Exchange::NSE, d);
    EXPECT_EQ(std::count(transfer.requests.begin(), transfer.requests.end(), address), c.fileAsked);
    // Today's file: the second source (the site's reports service) is never asked while the first
    // does not have it and the daily reports do not list it.
    if (c.today) {
        EXPECT_EQ(std::count(transfer.requests.begin(), transfer.requests.end(),
                             testsupport::DayFileAddress(Exchange::NSE, d, 2)),
                  c.reply == NotThere::ServerError ? 1 : 0);
    }
    // The index step leaves out a day that did not come.
    EXPECT_EQ(steps.unpublished, c.outcome == DateOutcome::NotPublished ? std::vector<Date>{d} : std::vector<Date>{});
    if (c.fileAsked == 1 && c.reply != NotThere::Unlisted) {
        EXPECT_EQ(sleeps, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitForToday,
    ::testing::Values(WaitCase{"notFoundUntilPublished", true, At(18, 30), At(23, 30), At(18, 50), NotThere::NotFound,
                               "15-12-2026....Waiting: HTTP 404, next try at 18:45\r\n"
                               "15-12-2026....Waiting: HTTP 404, next try at 19:00\r\n15-12-2026....Completed\r\n",
                               DateOutcome::Completed, 3},
                      // The last wait ends at the deadline, and the try then made is the last.
                      WaitCase{"pageUntilTheDeadline", true, At(18, 30), At(19, 10), -1, NotThere::Page,
                               "15-12-2026....Waiting: an HTML page instead of the file, next try at 18:45\r\n"
                               "15-12-2026....Waiting: an HTML page instead of the file, next try at 19:00\r\n"
                               "15-12-2026....Waiting: an HTML page instead of the file, next try at 19:10\r\n"
                               "15-12-2026....Error! not published by 19:10\r\n",
                               DateOutcome::NotPublished, 4},
                      WaitCase{"emptyReplyNearTheDeadline", true, At(23, 20), At(23, 30), -1, NotThere::Empty,
                               "15-12-2026....Waiting: an empty reply instead of the file, next try at 23:30\r\n"
                               "15-12-2026....Error! not published by 23:30\r\n",
                               DateOutcome::NotPublished, 2},
                      // Not at its first source and not listed yet: the daily reports say it is not out.
                      WaitCase{"notInTheDailyReports", true, At(18, 30), At(23, 30), At(18, 40), NotThere::Unlisted,
                               "15-12-2026....Waiting: not in the exchange's daily reports yet, next try at 18:45\r\n"
                               "15-12-2026....Completed\r\n",
                               DateOutcome::Completed, 2},
                      // No "not there": the other sources are asked at once, and the run does not wait.
                      WaitCase{"serverErrorIsNoWait", true, At(18, 30), At(23, 30), -1, NotThere::ServerError,
                               "15-12-2026....Error! HTTP 503; nse-equity-common 2: HTTP 503; nse-equity-common 3: the "
                               "exchange's daily reports could not be read\r\n",
                               DateOutcome::Failed, 1},
                      WaitCase{"pastDateNeverWaits", false, At(18, 30), At(23, 30), -1, NotThere::NotFound,
                               "14-12-2026....Error! HTTP 404; nse-equity-common 2: HTTP 404; nse-equity-common 3: the "
                               "exchange's daily reports could not be read\r\n",
                               DateOutcome::Failed, 1},
                      WaitCase{"startedAfterTheDeadline", true, At(23, 45), At(23, 30), -1, NotThere::NotFound,
                               "15-12-2026....Error! not published by 23:30\r\n", DateOutcome::NotPublished, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Stop pressed during a wait (in a window run) ends it at once: no further try, no closing line, and
// the date counts as stopped, not as late.
TEST_F(WaitingRun, StopEndsTheWaitAtOnce) {
    request.from = kToday;
    request.to = kToday + std::chrono::days{1};
    now = Minute(kToday, At(18, 30));
    Publish(kToday, -1, NotThere::NotFound);
    onSleep = [this] { stop.RequestStop(); };
    EXPECT_FALSE(Run());
    EXPECT_EQ(sleeps, 1);
    EXPECT_EQ(log.Text(), "15-12-2026....Waiting: HTTP 404, next try at 18:45\r\n");
    EXPECT_EQ(transfer.requests.size(), 1u);
    EXPECT_TRUE(result.stopped);
    ASSERT_EQ(result.dates.size(), 1u);
    EXPECT_EQ(result.dates[0].failure, DateFailure::Stopped);
    EXPECT_FALSE(result.Late());
}
}  // namespace

// A request with a list of dates walks those dates in place of its range: nothing between them is
// fetched or told.
TEST_F(RunDownloadTest, ListedDatesInPlaceOfTheRange) {
    transfer.served[kNse04] = "zip";
    transfer.served[kNse07] = "zip";
    transfer.served[kOi07] = kDelivery;
    steps.members["cm04MAR2011bhav.csv.zip"] = {"cm04MAR2011bhav.csv"};
    steps.members["cm07MAR2011bhav.csv.zip"] = {"cm07MAR2011bhav.csv"};
    request.from = MakeDate(2011, 3, 3);
    request.to = MakeDate(2011, 3, 8);
    request.dates = {MakeDate(2011, 3, 4), MakeDate(2011, 3, 7)};
    request.indexStep = false;
    EXPECT_TRUE(Run());
    EXPECT_EQ(log.Text(),
              "04-03-2011....Completed\r\n07-03-2011....Completed\r\n"
              "*** Use Export2AmiBroker Option to Export Downloaded Data\r\n");
    EXPECT_EQ(steps.asked, request.dates);
    EXPECT_EQ(result.dates.size(), 2u);
}
