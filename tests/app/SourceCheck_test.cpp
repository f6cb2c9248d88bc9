// ledrovo CHECK: every source of the exchange's files asked once on a loopback mirror, each reply
// judged as a run judges it; a line per source, the exit status of the whole.
#include <gtest/gtest.h>

#include "app/CheckCommand.h"
#include "support/LoopbackServer.h"
#include "support/ShippedAddresses.h"
#include "support/TestServices.h"
#include "support/Zip.h"

using namespace ledrovo;
namespace fs = std::filesystem;

namespace {

class SourceCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.UseAsMirror();
        t.MakeDataFolders();
        t.services.today = [] { return MakeDate(2026, 9, 2); };  // a Wednesday: Tuesday is checked
    }
    int Check(Exchange exchange) {
        std::ostringstream out;
        const int status = RunSourceCheck({exchange}, t.services, out);
        text = out.str();
        return status;
    }
    testsupport::TestServices t;
    testsupport::LoopbackServer server;
    std::string text;
};

}  // namespace

// One source has the file, one answers a page with status 200 (no file), the rest answer 404: one
// ok line naming the file, a line for each other with its status or reason, and exit 1. Nothing is
// left behind.
TEST_F(SourceCheckTest, EachSourceHasItsLineAndAnyFailureFailsTheCheck) {
    const Date tuesday = MakeDate(2026, 9, 1), oldLast = MakeDate(2024, 7, 5);
    std::string day = testsupport::ReadFile(fs::path(LEDROVO_REALDATA_DIR) /
                                            "nse_udiff_excerpt/BhavCopy_NSE_CM_0_0_0_20260828_F_0000.head88.csv");
    for (size_t p = 0; (p = day.find("2026-08-28", p)) != std::string::npos;) day.replace(p, 10, "2026-09-01");
    const std::string zip = testsupport::ZipBytes({{"BhavCopy_NSE_CM_0_0_0_20260901_F_0000.csv", day}});
    server.Serve(testsupport::DayFileAddress(Exchange::NSE, tuesday), zip);
    server.Serve(testsupport::DayFileAddress(Exchange::NSE, oldLast), "<!DOCTYPE html>\n<html>Not found</html>\n");

    EXPECT_EQ(Check(Exchange::NSE), 1);
    using testsupport::ShippedAddress;
    namespace S = section;
    EXPECT_EQ(text,
              "Sources of NSE for 01-09-2026 (the old layout's for 05-07-2024)\n"
              "nse-equity 1  " +
                  ShippedAddress(S::kNseEquity, oldLast) +
                  "  an HTML page instead of the file\n"
                  "nse-equity 2  " +
                  ShippedAddress(S::kNseEquity, oldLast, 2) +
                  "  HTTP 404\n"
                  "nse-equity-common 1  " +
                  ShippedAddress(S::kNseEquityCommon, tuesday) + "  ok BhavCopy_NSE_CM_0_0_0_20260901_F_0000.csv.zip " +
                  std::to_string(zip.size()) +
                  " bytes\n"
                  "nse-equity-common 2  " +
                  ShippedAddress(S::kNseEquityCommon, tuesday, 2) +
                  "  HTTP 404\n"
                  "nse-equity-common 3  daily-reports:CM-UDIFF-BHAVCOPY-CSV  the exchange's daily reports could not be "
                  "read\n"
                  "nse-delivery 1  " +
                  ShippedAddress(S::kNseDelivery, tuesday) +
                  "  HTTP 404\n"
                  "nse-indices 1  " +
                  ShippedAddress(S::kNseIndices, tuesday) +
                  "  HTTP 404\n"
                  "nse-holidays 1  https://www.nseindia.com/api/holiday-master?type=trading  HTTP 404\n"
                  "nse-daily-reports 1  https://www.nseindia.com/api/daily-reports?key=CM  HTTP 404\n"
                  "nse-corporate-actions 1  " +
                  testsupport::CorporateActionsAddress(MakeDate(2026, 9, 1), MakeDate(2026, 9, 30)) +
                  "  HTTP 404\n"
                  "nse-symbol-changes 1  " +
                  ShippedAddress(S::kNseSymbolChanges, tuesday) +
                  "  HTTP 404\n"
                  "10 of 11 sources did not answer with a good file\n");
    // Nothing kept: the data folders as they were, no scratch folder, no ledger.
    for (const auto& e : fs::directory_iterator(t.program.path()))
        EXPECT_TRUE(e.is_directory() ? fs::is_empty(e.path()) : e.path().filename() == "sources.ini") << e.path();
}

// Without the program's table nothing is asked: the check does not run.
TEST_F(SourceCheckTest, WithoutTheTableNothingIsAsked) {
    fs::remove(t.program / "sources.ini");
    EXPECT_EQ(Check(Exchange::BSE), 2);
    EXPECT_EQ(text, "Sources not read: " + (t.program / "sources.ini").string() + ": no such file\n");
    EXPECT_TRUE(server.Targets().empty());
}

TEST(CheckCommand, NamesAServedExchange) {
    EXPECT_TRUE(IsCheckCommand("check f&o"));
    EXPECT_EQ(ParseCheckCommand("check f&o").value().exchange, Exchange::FO);
    EXPECT_EQ(ParseCheckCommand("CHECK MCX").error(), "no exchange MCX (NSE, BSE or F&O)");
    EXPECT_EQ(ParseCheckCommand("CHECK").error(), "give the exchange alone");
}
