// Twelve weeks of NSE sessions against a mirror that misbehaves on a fifth of its requests (503, a
// reset, a stall past the read timeout, an HTML page), then against a clean mirror. What a date ends
// as is read back from what the mirror answered: the run must complete every date whose faults were
// transient, name the fault of every other one, leave nothing half written, and write import files
// byte for byte as a clean run does.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "base/RunLogLines.h"
#include "calendar/Sessions.h"
#include "download/ExchangeLists.h"
#include "download/RunDownload.h"
#include "download/RunSteps.h"
#include "support/LoopbackServer.h"
#include "support/DataRoot.h"
#include "support/Zip.h"
#include "transfer/HttpTransfer.h"

using namespace ledrovo;
using testsupport::Reply;
namespace fs = std::filesystem;

namespace {

const Date kFirst = MakeDate(2026, 3, 2);  // a Monday
const Date kLast = MakeDate(2026, 5, 22);  // the Friday twelve weeks on: 60 sessions
const Date kToday = MakeDate(2026, 6, 1);

const std::string kPage =
    "<!DOCTYPE html>\n<html>\n<head>\n<title>Service Unavailable</title>\n</head>\n<body>\n<h1>Please try again "
    "later</h1>\n</body>\n</html>\n";

enum class Fault { None, Unavailable, Reset, Stall, Page };

// The real excerpt of 28 August 2026 as the exchange would publish it on d.
std::string DayArchive(Date d) {
    std::string text = testsupport::ReadFile(fs::path(LEDROVO_REALDATA_DIR) /
                                             "nse_udiff_excerpt/BhavCopy_NSE_CM_0_0_0_20260828_F_0000.head88.csv");
    const std::string from = "2026-08-28", to = FormatDate(d, "yyyy-mm-dd");
    for (size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size()) text.replace(p, from.size(), to);
    return testsupport::ZipBytes({{"BhavCopy_NSE_CM_0_0_0_" + FormatDate(d, "yyyymmdd") + "_F_0000.csv", text}});
}

// A delivery file of d whose quantities differ from day to day.
std::string Delivery(Date d) {
    const int n = static_cast<int>((d - kFirst).count());
    return "Security Wise Delivery Position - Compulsory Rolling Settlement\n10,MTO," + FormatDate(d, "ddmmyyyy") +
           ",0000000\nTrade Date <" + FormatDate(d, "dd-MMM-yyyy", true) +
           ">,Settlement Type <N>\nRecord Type,Sr No,Name of Security,Type,Quantity Traded,Deliverable "
           "Quantity,% of Deliverable\n20,1,20MICRONS,EQ,241206," +
           std::to_string(120000 + n) + ",49.75\n20,2,21STCENMGM,EQ,3530," + std::to_string(1700 + n) + ",48.16\n";
}

struct NoWatchdog : IWatchdog, ITransferProgress {
    void Arm() override {}
    void Disarm() override {}
    void ResetBar() override {}
    void Progress(long, long) override {}
};

class FaultSoak : public ::testing::Test {
protected:
    void SetUp() override {
        server.UseAsMirror();
        t.MakeDataFolders();
        t.today = [] { return kToday; };
        server.Serve(kSiteAddress, "<html>home</html>");
        server.Serve(HolidayListAddress(2026, kToday),
                     R"({"CM":[{"tradingDate":"26-Jan-2026","weekDay":"Monday","description":"Republic Day"}]})");
        for (Date d = kFirst; d <= kLast; d += std::chrono::days{1}) {
            if (IsWeekendWithoutSession(d)) continue;
            dates.push_back(d);
            server.Serve(DayFileFor(Exchange::NSE, d, "").address, DayArchive(d));
            server.Serve(OpenInterestAddress(d), Delivery(d));
        }
        request.exchange = Exchange::NSE;
        request.dataFolder = t.DataFolder(Exchange::NSE);
        request.from = kFirst;
        request.to = kLast;
        request.option = kEodOnly;
        request.indexStep = false;
        request.convert.filterAll = true;
    }

    // One run, with the waits of a polite client shrunk to milliseconds.
    DownloadResult Run() {
        TransferPacing pacing;
        pacing.politeness.minInterval = std::chrono::milliseconds(0);
        pacing.politeness.retryWait = std::chrono::milliseconds(5);
        pacing.politeness.backoff = std::chrono::milliseconds(5);
        pacing.politeness.maxBackoff = std::chrono::milliseconds(20);
        pacing.politeness.readTimeout = std::chrono::milliseconds(150);
        HttpTransfer transfer(pacing);
        log = LogLines();
        const RunEvents events{&log};
        RunSinks sinks{events, quiet, quiet, stop, passwords, t.today};
        ExchangeSteps steps(request, transfer, sinks);
        return RunDownload(request, sinks, transfer, steps);
    }

    // Every file the run left in the data folder, by name.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(request.dataFolder))
            files[e.path().filename().string()] = testsupport::ReadFile(e.path());
        return files;
    }
    // The import files the run wrote; the folder is emptied of them for the next run.
    std::map<Date, std::string> TakeImports() {
        std::map<Date, std::string> imports;
        for (const Date d : dates) {
            const fs::path file = fs::path(request.dataFolder) / (FormatDate(d, "yyyymmdd") + ".txt");
            if (!fs::exists(file)) continue;
            imports[d] = testsupport::ReadFile(file);
            fs::remove(file);
        }
        return imports;
    }

    testsupport::DataRoot t;
    testsupport::LoopbackServer server;
    LogLines log;
    NoWatchdog quiet;
    StopToken stop;
    ArchivePasswords passwords{testsupport::NoPassword};
    DownloadRequest request;
    std::vector<Date> dates;
};

TEST_F(FaultSoak, TransientFaultsCompleteTheRestAreNamedAndNothingDiffers) {
    ASSERT_EQ(dates.size(), 60u);
    // The clean runs first: with the delivery files, and without them (what a date whose delivery
    // file never came imports).
    ASSERT_TRUE(Run().Succeeded()) << log.Text();
    const auto clean = TakeImports();
    ASSERT_EQ(clean.size(), 60u);
    for (const Date d : dates) server.Serve(OpenInterestAddress(d), std::vector<Reply>{});
    ASSERT_TRUE(Run().Succeeded()) << log.Text();
    const auto withoutDelivery = TakeImports();
    ASSERT_EQ(withoutDelivery.size(), 60u);
    ASSERT_NE(clean.begin()->second, withoutDelivery.begin()->second);
    for (const Date d : dates) server.Serve(OpenInterestAddress(d), Delivery(d));

    // A fifth of the requests, drawn with a fixed seed, get a fault; the mirror remembers what each
    // address was answered, last answer last.
    std::mt19937 draw(20261215);
    std::map<std::string, std::vector<Fault>> answered;
    server.SetFaults([&](const std::string& target, Reply& reply) {
        const int n = std::uniform_int_distribution<int>(0, 19)(draw);
        const Fault fault = n < 4 ? static_cast<Fault>(n + 1) : Fault::None;
        answered[target].push_back(fault);
        switch (fault) {
            case Fault::None:
                return false;
            case Fault::Unavailable:
                reply = Reply{503, "<html>busy</html>"};
                break;
            case Fault::Reset:
                reply = Reply{200};
                reply.reset = true;
                break;
            case Fault::Stall:
                reply = Reply{200, "late"};
                reply.stallMs = 400;
                break;
            case Fault::Page:
                reply = Reply{200, kPage};
                break;
        }
        return true;
    });
    const DownloadResult faulty = Run();
    server.SetFaults(nullptr);

    const auto imports = TakeImports();
    int completed = 0, faults = 0;
    for (const auto& [target, answers] : answered)
        faults +=
            static_cast<int>(std::count_if(answers.begin(), answers.end(), [](Fault f) { return f != Fault::None; }));
    EXPECT_GT(faults, 20);  // the mirror did misbehave
    std::vector<DateResult> sessions;
    for (const DateResult& r : faulty.dates)
        if (r.outcome != DateOutcome::Weekend) sessions.push_back(r);
    ASSERT_EQ(sessions.size(), 60u);
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const Date d = dates[i];
        const std::string day = FormatDate(d, "dd-mm-yyyy");
        const auto& dayAnswers =
            answered[testsupport::LoopbackServer::Target(DayFileFor(Exchange::NSE, d, "").address)];
        ASSERT_FALSE(dayAnswers.empty()) << day;
        const DateResult& r = sessions[i];
        EXPECT_EQ(r.date, d);
        // A transient fault is tried again; the last answer decides, and names the reason.
        static const std::map<Fault, std::string> kReasons = {{Fault::None, ""},
                                                              {Fault::Unavailable, "HTTP 503"},
                                                              {Fault::Reset, "connection reset"},
                                                              {Fault::Stall, "no answer in time"},
                                                              {Fault::Page, "an HTML page instead of the file"}};
        const Fault last = dayAnswers.back();
        EXPECT_EQ(r.reason, kReasons.at(last)) << day;
        EXPECT_LE(dayAnswers.size(), 4u) << day;
        if (last != Fault::None) {
            EXPECT_EQ(r.outcome, DateOutcome::Failed) << day;
            EXPECT_NE(log.Text().find(day + "....Error! " + r.reason + "\r\n"), std::string::npos) << day;
            EXPECT_FALSE(imports.contains(d)) << day;
            continue;
        }
        ++completed;
        EXPECT_EQ(r.outcome, DateOutcome::Completed) << day;
        EXPECT_NE(log.Text().find(day + "....Completed\r\n"), std::string::npos) << day;
        // The delivery file too: a page in its place, or a fault to the last try, means none, as when
        // the exchange has none.
        const auto& deliveryAnswers = answered[testsupport::LoopbackServer::Target(OpenInterestAddress(d))];
        const bool delivered = !deliveryAnswers.empty() && deliveryAnswers.back() == Fault::None;
        ASSERT_TRUE(imports.contains(d)) << day;
        EXPECT_TRUE(imports.at(d) == (delivered ? clean : withoutDelivery).at(d)) << day << " differs";
    }
    EXPECT_GT(completed, 50);
    EXPECT_LT(completed, 60);  // some dates did fail: the rest of the test shows something
    // Nothing half written: no archive, day file or temporary is left, only the kept holiday list.
    for (const auto& [name, text] : Files()) EXPECT_EQ(name, "holidays-2026.json") << "left behind";

    // The same range against the clean mirror: every date, byte for byte as the clean run.
    EXPECT_TRUE(Run().Succeeded()) << log.Text();
    EXPECT_TRUE(TakeImports() == clean);
}

}  // namespace
