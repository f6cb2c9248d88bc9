// The table of sources: the shipped one gives the exchanges' addresses as the program has always
// fetched them; a table that cannot be read is refused with the line and what is wrong; a user's
// table replaces whole sections, and one that cannot be read leaves the shipped table in use.
#include "sources/SourceTable.h"

#include <gtest/gtest.h>

#include "base/SourceSections.h"
#include "download/ExchangeLists.h"
#include "support/CaseName.h"
#include "support/ShippedAddresses.h"
#include "support/TempDir.h"

using namespace ledrovo;
namespace fs = std::filesystem;

namespace {

// One section and date, and the address its first source must give for them.
struct AddressCase {
    const char* name;
    std::string_view section;
    Date date;
    const char* address;  // the first source's, as the program fetched it before it had a table
};

class ShippedTable : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ShippedTable, FirstSourcesAreTheExchangesAddresses) {
    const auto& c = GetParam();
    EXPECT_EQ(testsupport::ShippedAddress(c.section, c.date), c.address);
}

// Day and month differ in each date (5 and 7, 28 and 8, 7 and 3), so a form that swapped them
// would give a different address.
const Date kJul5 = MakeDate(2024, 7, 5), kAug28 = MakeDate(2026, 8, 28), kMar7 = MakeDate(2011, 3, 7);

// The cases cover each shipped section's forms: full and two-digit years, upper-case month names,
// day-month-year and year-month-day orders. For example, bseEquity on kJul5 gives 050724, which is
// DD MM YY.
INSTANTIATE_TEST_SUITE_P(
    Sections, ShippedTable,
    ::testing::Values(
        AddressCase{"nseEquity", section::kNseEquity, kJul5,
                    "https://nsearchives.nseindia.com/content/historical/EQUITIES/2024/JUL/cm05JUL2024bhav.csv.zip"},
        AddressCase{"nseEquityCommon", section::kNseEquityCommon, kAug28,
                    "https://nsearchives.nseindia.com/content/cm/BhavCopy_NSE_CM_0_0_0_20260828_F_0000.csv.zip"},
        AddressCase{"nseDelivery", section::kNseDelivery, kMar7,
                    "https://nsearchives.nseindia.com/archives/equities/mto/MTO_07032011.DAT"},
        AddressCase{"nseFo", section::kNseFo, kMar7,
                    "https://nsearchives.nseindia.com/content/historical/DERIVATIVES/2011/MAR/fo07MAR2011bhav.csv.zip"},
        AddressCase{"nseFoCommon", section::kNseFoCommon, kAug28,
                    "https://nsearchives.nseindia.com/content/fo/BhavCopy_NSE_FO_0_0_0_20260828_F_0000.csv.zip"},
        AddressCase{"nseFoLots", section::kNseFoLots, kMar7,
                    "https://nsearchives.nseindia.com/content/fo/fo_mktlots.csv"},
        AddressCase{"bseEquity", section::kBseEquity, kJul5,
                    "https://www.bseindia.com/download/BhavCopy/Equity/EQ050724_CSV.ZIP"},
        AddressCase{"bseEquityCommon", section::kBseEquityCommon, kAug28,
                    "https://www.bseindia.com/download/BhavCopy/Equity/BhavCopy_BSE_CM_0_0_0_20260828_F_0000.CSV"},
        AddressCase{"nseIndices", section::kNseIndices, kAug28,
                    "https://nsearchives.nseindia.com/content/indices/ind_close_all_28082026.csv"},
        AddressCase{"bseIndices", section::kBseIndices, kAug28,
                    "https://www.bseindia.com/bsedata/Index_Bhavcopy/INDEXSummary_28082026.csv"},
        AddressCase{"nseSymbolChanges", section::kNseSymbolChanges, kAug28,
                    "https://nsearchives.nseindia.com/content/equities/symbolchange.csv"}),
    ledrovo::test::ByName());

// The site's lists: the holiday list adds &year= for another year (the grammar has no way to say
// "only then"), the daily reports take the list's key, the corporate actions a month's ends; the
// reports service is asked with the date as its page writes it.
TEST(ShippedTable, SiteAddressesAndTheReportsService) {
    // Today is fixed, so the address depends only on the year asked. The current year gets no year
    // parameter; another year appends it.
    const Date today = MakeDate(2026, 12, 15);
    EXPECT_EQ(testsupport::HolidayAddress(2026, today), "https://www.nseindia.com/api/holiday-master?type=trading");
    EXPECT_EQ(testsupport::HolidayAddress(2025, today),
              "https://www.nseindia.com/api/holiday-master?type=trading&year=2025");
    // The key follows the exchange, so the derivatives list is asked with FO and the equity list
    // with CM.
    EXPECT_EQ(testsupport::DailyReportsAddress(Exchange::NSE), "https://www.nseindia.com/api/daily-reports?key=CM");
    EXPECT_EQ(testsupport::DailyReportsAddress(Exchange::FO), "https://www.nseindia.com/api/daily-reports?key=FO");
    // Both ends of the month are written day-month-year with dashes.
    EXPECT_EQ(testsupport::CorporateActionsAddress(MakeDate(2026, 11, 1), MakeDate(2026, 11, 30)),
              "https://www.nseindia.com/api/corporates-corporateActions?index=equities&from_date=01-11-2026&to_date=30-"
              "11-2026");
    // Source 2 of the equity section calls the reports service. Its query is stored URL-encoded,
    // because a raw brace or blank is refused (see openBrace and blank below), and the date goes
    // in with a three-letter month.
    EXPECT_EQ(testsupport::ShippedAddress(section::kNseEquity, kJul5, 2),
              "https://www.nseindia.com/api/reports?archives=%5B%7B%22name%22%3A%22CM%20-%20Bhavcopy(csv)%22%2C%22type%"
              "22%3A%22archives%22%2C%22category%22%3A%22capital-market%22%2C%22section%22%3A%22equities%22%7D%5D&"
              "date=05-Jul-2024&type=equities&mode=single");
    // Source 3 of each common section is a daily-reports entry; its reportKey is the key that
    // entry names in the table.
    const Source& listed = testsupport::ShippedSource(section::kNseEquityCommon, 3);
    EXPECT_TRUE(listed.IsDailyReports());
    EXPECT_EQ(listed.reportKey, "CM-UDIFF-BHAVCOPY-CSV");
    EXPECT_EQ(testsupport::ShippedSource(section::kNseFoCommon, 3).reportKey, "FO-UDIFF-BHAVCOPY-CSV");
    // Every section the program knows is in the shipped table.
    for (const std::string_view name : section::kAll)
        EXPECT_FALSE(testsupport::ShippedSources().Section(name).empty()) << name;
}

TEST(SourceTable, FormsLabelsAndOrder) {
    // Comment lines and empty lines are skipped, blanks around '=' are allowed, CR LF lines are
    // read like LF lines, and the section header in capitals is still found under its lower-case
    // name.
    const auto table = SourceTable::Parse(
        "; a comment\n\n[nse-equity]\n2 = https://b.example/{date:DD-Mon-YY}/{date:MON}.zip\n"
        "1=https://a.example/{year}/{date:YYYY_MM_DD}?k={key}\n"
        "[NSE-CORPORATE-ACTIONS]\r\n1=https://c.example/?f={from:DDMMYYYY}&t={to:YYYYMMDD}\r\n",
        true);
    ASSERT_TRUE(table) << table.error();
    const auto& equity = table->Section("nse-equity");
    ASSERT_EQ(equity.size(), 2u);
    // Sources come back in the order of their numbers, not the order of their lines. That is why
    // the line written as 1 comes first.
    EXPECT_EQ(equity[0].Label(), "nse-equity 1 user");  // in the order of their numbers
    // DatesOf fills the date fields from one day; {key} reads the separate key field, set here.
    AddressDates dates = DatesOf(MakeDate(2024, 3, 9));
    dates.key = "CM";
    // {year} gives four digits, and YYYY_MM_DD keeps the underscores between the zero-padded
    // parts.
    EXPECT_EQ(AddressOf(equity[0], dates), "https://a.example/2024/2024_03_09?k=CM");
    // DD-Mon-YY gives the month name in mixed case and a two-digit year; MON gives the month name
    // in capitals.
    EXPECT_EQ(AddressOf(equity[1], dates), "https://b.example/09-Mar-24/MAR.zip");
    const auto& actions = table->Section(section::kNseCorporateActions);
    ASSERT_EQ(actions.size(), 1u);
    // Each of {from:...} and {to:...} takes its own form, so one address can mix day-first and
    // year-first dates.
    EXPECT_EQ(AddressOf(actions[0], AddressDates{{}, MakeDate(2026, 11, 1), MakeDate(2026, 11, 30), 2026, {}}),
              "https://c.example/?f=01112026&t=20261130");
    // A section the text leaves out reads as empty rather than being an error.
    EXPECT_TRUE(table->Section("nse-fo").empty());
}

struct BrokenCase {
    const char* name;
    std::string text;
    std::string why;
};

class BrokenTable : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenTable, IsRefusedWithTheLineAndWhatIsWrong) {
    // Refused at the first bad line. Lines count from 1, and the section header is counted too.
    const auto table = SourceTable::Parse(GetParam().text, true);
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error(), GetParam().why);
}

const std::string kSection = "[nse-equity-common]\n";

// The messages quote the offending part. In unknownDatePart, DD, a dash and MM are read, and what
// is left, "M-YYYY", starts with no known part. In braceInTheQuery, a literal brace in the address
// is read as a form. A daily-reports entry is allowed only in the day-file sections.
INSTANTIATE_TEST_SUITE_P(
    Lines, BrokenTable,
    ::testing::Values(BrokenCase{"unknownSection", kSection + "1=https://a.example/\n[nse-equty]\n",
                                 "line 3: unknown section [nse-equty]"},
                      BrokenCase{"unknownForm", kSection + "1=https://a.example/{date:DDMMYYYY}/{day}\n",
                                 "line 2: unknown form {day}"},
                      BrokenCase{"unknownDatePart", kSection + "1=https://a.example/{date:DD-MMM-YYYY}\n",
                                 "line 2: {date:DD-MMM-YYYY}: no date part at \"M-YYYY\""},
                      BrokenCase{"dateWithoutItsForm", kSection + "1=https://a.example/{date}\n",
                                 "line 2: {date} needs its date form, as {date:DDMMYYYY}"},
                      BrokenCase{"noEquals", kSection + "https://a.example/\n",
                                 "line 2: no '=' in \"https://a.example/\""},
                      BrokenCase{"notHttp", kSection + "1=ftp://a.example/x.zip\n",
                                 "line 2: not an http(s) address: ftp://a.example/x.zip"},
                      BrokenCase{"braceInTheQuery", kSection + "1=https://a.example/?q={\"a\":1}\n",
                                 "line 2: unknown form {\"a\":1}"},
                      BrokenCase{"openBrace", kSection + "1=https://a.example/{date:DD\n",
                                 "line 2: a '{' without its '}' (it is written URL-encoded: %7B)"},
                      BrokenCase{"blank", kSection + "1=https://a.example/a b.zip\n",
                                 "line 2: a blank in the address (it is written URL-encoded: %20)"},
                      BrokenCase{"numberTwice", kSection + "1=https://a.example/\n1=https://b.example/\n",
                                 "line 3: source 1 of [nse-equity-common] given twice"},
                      BrokenCase{"notANumber", kSection + "first=https://a.example/\n",
                                 "line 2: \"first\" is no source number (1, 2, ...)"},
                      BrokenCase{"beforeASection", "1=https://a.example/\n", "line 1: a source before any [section]"},
                      BrokenCase{"reportsForAnIndexFile", "[nse-indices]\n1=daily-reports:INDEX-SNAPSHOT\n",
                                 "line 2: daily-reports: serves the day files only, not [nse-indices]"}),
    ledrovo::test::ByName());

// The program folder holds the shipped table and the data folder the user's; LoadSources is given
// both folders.
class LoadedTable : public ::testing::Test {
protected:
    // Copied before each test so the load finds a shipped table; one test removes it again.
    void SetUp() override { fs::copy_file(testsupport::ShippedSourcesFile(), program / kSourcesFileName); }
    Result<LoadedSources> Load() { return LoadSources(program.str(), data.str()); }
    testsupport::TempDir program, data;
};

// The user's table replaces whole sections; the others stay as shipped.
TEST_F(LoadedTable, TheUsersTableReplacesWholeSections) {
    // The shipped section has at least three sources, and after the load only the user's single
    // one is left.
    testsupport::WriteFile(data / kUserSourcesFileName,
                           "[nse-equity-common]\n1=https://mirror.example/cm/{date:YYYYMMDD}.zip\n");
    const auto loaded = Load();
    ASSERT_TRUE(loaded) << loaded.error();
    const auto& common = loaded->table.Section(section::kNseEquityCommon);
    ASSERT_EQ(common.size(), 1u);
    EXPECT_EQ(common[0].Label(), "nse-equity-common 1 user");
    EXPECT_EQ(AddressOf(common[0], kAug28), "https://mirror.example/cm/20260828.zip");
    // Sections the user's file leaves out stay exactly as shipped.
    EXPECT_EQ(loaded->table.Section(section::kNseEquity), testsupport::ShippedSources().Section(section::kNseEquity));
    // Each section taken from the user's file is reported in a note naming the file.
    EXPECT_EQ(loaded->notes, std::vector<std::string>{"Sources from " + (data / kUserSourcesFileName).string() +
                                                      " for nse-equity-common"});
}

// A user's table that cannot be read is refused whole, with the file, the line and what is wrong.
TEST_F(LoadedTable, ABrokenUsersTableIsRefusedAndTheShippedOneUsed) {
    testsupport::WriteFile(data / kUserSourcesFileName,
                           "[nse-equity-common]\n1=https://mirror.example/cm.zip\n[nse-equty]\n1=https://x.example/\n");
    const auto loaded = Load();
    // Refusing the user's table does not fail the load: the shipped table is used and a note says
    // why.
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->table, testsupport::ShippedSources());
    EXPECT_EQ(loaded->notes, std::vector<std::string>{"Sources not used: " + (data / kUserSourcesFileName).string() +
                                                      " line 3: unknown section [nse-equty]; the program's own are "
                                                      "used"});
}

TEST_F(LoadedTable, WithoutTheShippedTableNothingCanBeFetched) {
    // Without the shipped table the load itself fails, and the error names the missing path.
    fs::remove(program / kSourcesFileName);
    const auto loaded = Load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), (program / kSourcesFileName).string() + ": no such file");
}

}  // namespace
