// The ledger of sessions in its SQLite file: records read back, a completion kept, two processes.
#include "ledger/Ledger.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/Exchanges.h"
#include "support/TempDir.h"

using namespace ledrovo;

namespace {

class LedgerTest : public ::testing::Test {
protected:
    std::unique_ptr<Ledger> Open() {
        std::string why;
        auto ledger = Ledger::Open(LedgerPath(dir.str()), why);
        EXPECT_TRUE(ledger) << why;
        return ledger;
    }
    static bool Record(Ledger& ledger, Exchange exchange, const DateRecord& r) {
        std::string why;
        const bool ok = ledger.Record(exchange, r, why);
        EXPECT_TRUE(ok) << why;
        return ok;
    }
    testsupport::TempDir dir;
};

const Date kMon = MakeDate(2026, 12, 7), kTue = MakeDate(2026, 12, 8), kWed = MakeDate(2026, 12, 9);

}  // namespace

TEST_F(LedgerTest, DatesAndTheirFilesReadBackByExchange) {
    auto ledger = Open();
    const FileRecord day{"https://example/day.zip", 1234, std::string(64, 'a'), 1613};
    const FileRecord oi{"https://example/MTO.DAT", 99, std::string(64, 'b'), 0};
    Record(*ledger, Exchange::NSE, {kMon, DateOutcome::Completed, "", "2026-12-07 19:00:00", {day, oi}});
    Record(*ledger, Exchange::NSE, {kTue, DateOutcome::Failed, "HTTP 404", "2026-12-08 19:00:00", {}});
    Record(*ledger, Exchange::BSE, {kMon, DateOutcome::Holiday, "", "", {}});

    const auto nse = ledger->Dates(Exchange::NSE, kMon, kWed);
    ASSERT_EQ(nse.size(), 2u);
    EXPECT_EQ(nse[0].outcome, DateOutcome::Completed);
    EXPECT_EQ(nse[0].recorded, "2026-12-07 19:00:00");
    EXPECT_EQ(nse[0].files, (std::vector<FileRecord>{day, oi}));
    EXPECT_EQ(nse[1].outcome, DateOutcome::Failed);
    EXPECT_EQ(nse[1].reason, "HTTP 404");
    EXPECT_EQ(ledger->LastCompleted(Exchange::NSE), kMon);
    EXPECT_EQ(ledger->LastCompleted(Exchange::BSE), std::nullopt);  // a holiday is no completion
    ASSERT_EQ(ledger->Dates(Exchange::BSE, kMon, kMon).size(), 1u);
    EXPECT_FALSE(ledger->Dates(Exchange::BSE, kMon, kMon)[0].recorded.empty());  // the time of the record
}

// A later attempt that fails leaves a completed date, and its files, as they were; a new
// completion replaces them.
TEST_F(LedgerTest, ACompletionIsReplacedOnlyByAnother) {
    auto ledger = Open();
    const FileRecord first{"a", 1, "x", 10}, second{"a", 2, "y", 20};
    Record(*ledger, Exchange::FO, {kMon, DateOutcome::Completed, "", "", {first}});
    Record(*ledger, Exchange::FO, {kMon, DateOutcome::Failed, "no connection", "", {}});
    auto dates = ledger->Dates(Exchange::FO, kMon, kMon);
    ASSERT_EQ(dates.size(), 1u);
    EXPECT_EQ(dates[0].outcome, DateOutcome::Completed);
    EXPECT_EQ(dates[0].files, std::vector<FileRecord>{first});
    Record(*ledger, Exchange::FO, {kMon, DateOutcome::Completed, "", "", {second}});
    dates = ledger->Dates(Exchange::FO, kMon, kMon);
    EXPECT_EQ(dates[0].files, std::vector<FileRecord>{second});
}

// A scheduled run and the open window write at the same moment: every date of both is kept.
TEST_F(LedgerTest, TwoProcessesWritingAtOnceLoseNothing) {
    Open();  // the file and its tables exist before the writers start
    constexpr int kDates = 150;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            std::string why;
            auto ledger = Ledger::Open(LedgerPath(dir.str()), why);
            bool ok = static_cast<bool>(ledger);
            for (int i = 0; ok && i < kDates; ++i) {
                const FileRecord file{"https://example/" + std::to_string(c) + "/" + std::to_string(i), 1, "h", i};
                ok = ledger->Record(
                    c == 0 ? Exchange::NSE : Exchange::BSE,
                    {MakeDate(2026, 1, 1) + std::chrono::days{i}, DateOutcome::Completed, "", "", {file}}, why);
            }
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto ledger = Open();
    for (const Exchange exchange : {Exchange::NSE, Exchange::BSE}) {
        const auto dates = ledger->Dates(exchange, MakeDate(2026, 1, 1), MakeDate(2026, 12, 31));
        ASSERT_EQ(dates.size(), static_cast<size_t>(kDates)) << PositionOf(exchange);
        for (const auto& d : dates) EXPECT_EQ(d.files.size(), 1u);
    }
}

TEST_F(LedgerTest, AFolderThatIsNoneCannotHoldIt) {
    std::string why;
    EXPECT_FALSE(Ledger::Open((dir / "no" / "such" / "folder" / "ledger.db").string(), why));
    EXPECT_FALSE(why.empty());
}
