// The start of every run: the command line, the data folders and the settings of a first start.
#include "app/Startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/CommandLine.h"
#include "base/Dates.h"
#include "calendar/Sessions.h"
#include "settings/SettingsStore.h"
#include "support/CaseName.h"
#include "support/TestServices.h"

using namespace ledrovo;

// Expected decoding of one command line; the cases map INDICESONLY to option 1, EODONLY to 2,
// EXPORTONLY to 10 and no option to 0.
struct CommandCase {
    const char* args;
    bool autoMode;
    int exchange, option;  // the exchange by its list position
    bool downloadOnly;
};

class CommandLineTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLineTest, Decodes) {
    const auto& c = GetParam();
    const CommandLine cl = ParseCommandLine(c.args);
    EXPECT_EQ(cl.autoMode, c.autoMode);
    EXPECT_EQ(PositionOf(cl.exchange), c.exchange);
    EXPECT_EQ(cl.option, c.option);
    EXPECT_EQ(cl.downloadOnly, c.downloadOnly);
}

// Words are split on single blanks only: a double blank makes an empty exchange word, so NSE lands
// in the option slot and no option is read; a leading blank or a tab means AUTO is not the first
// word, so auto mode is off. An unknown exchange (MCX) falls back to position 0 while its option
// is still read, and a trailing extra word is ignored.
INSTANTIATE_TEST_SUITE_P(
    Grammar, CommandLineTest,
    ::testing::Values(CommandCase{"", false, 0, 0, false},
                      CommandCase{"auto bse indicesonly downloadonly", true, 1, 1, true},
                      CommandCase{"AUTO F&O EODONLY", true, 2, 2, false}, CommandCase{"AUTO", true, 0, 0, false},
                      CommandCase{"AUTO NSE", true, 0, 0, false}, CommandCase{"AUTO NSE EODONLY", true, 0, 2, false},
                      CommandCase{"AUTO  NSE EODONLY", true, 0, 0, false},  // two blanks: an empty token
                      CommandCase{"AUTO NSE EXPORTONLY DOWNLOADONLY", true, 0, 10, true},
                      CommandCase{"AUTO MCX EODONLY", true, 0, 2, false}, CommandCase{"NSE AUTO", false, 0, 0, false},
                      CommandCase{" AUTO NSE", false, 0, 0, false},  // empty first token
                      CommandCase{"AUTO BSE EODONLY DOWNLOADONLY extra", true, 1, 2, true},
                      CommandCase{"AUTO\tNSE", false, 0, 0, false}),
    [](const auto& info) { return ledrovo::test::CaseName(info.param.args, info.index); });  // only the blank separates

namespace {
// Start may be called more than once in a test; each call runs Startup again on the same services,
// folders and settings.
class StartTest : public ::testing::Test {
protected:
    std::string ReadSettingValue(const std::string& name) { return t.settings.Read(name); }
    void WriteSettingValue(const std::string& name, const std::string& text) {
        EXPECT_TRUE(t.settings.Write(name, text));
    }
    void Start() { Startup(t.services); }
    std::string DataFolder(Exchange exchange) const { return DataFolderPath(t.services.folders.dataRoot, exchange); }

    testsupport::TestServices t;
    const testsupport::TempDir& config = t.config;
    const testsupport::TempDir& program = t.program;
    testsupport::ScriptedPrompts& prompts = t.prompts;
};

// Returns each line's text before the first '=' (the whole line if there is none), so tests can
// check the order in which settings were written.
std::vector<std::string> SettingNamesInOrder(const std::filesystem::path& ini) {
    std::vector<std::string> names;
    std::ifstream in(ini);
    for (std::string line; std::getline(in, line);) names.push_back(line.substr(0, line.find('=')));
    return names;
}
}  // namespace

// A data folder that already exists keeps its files. The only setting present beforehand is
// NCDDatabase; after the first start it reads back empty yet stays first in the file, with the
// other names following in this order.
TEST_F(StartTest, FirstRunCreatesFoldersAndWritesSettingsInOrder) {
    std::filesystem::create_directory(program / "BSEFiles");
    testsupport::WriteFile(program / "BSEFiles" / "keep.txt", "x");
    WriteSettingValue("NCDDatabase", "/ncd");
    Start();
    for (const char* f : {"NSEFiles", "BSEFiles", "F&OFiles", "MCXFiles", "NCDFiles"})
        EXPECT_TRUE(std::filesystem::is_directory(program / f)) << f;
    EXPECT_TRUE(std::filesystem::exists(program / "BSEFiles" / "keep.txt"));
    EXPECT_EQ(SettingNamesInOrder(config / "settings.ini"),
              (std::vector<std::string>{"NCDDatabase", "NSEDatabase", "BSEDatabase", "MCXDatabase", "F&ODatabase",
                                        "DefaultExchange", "SwapBSECode", "OptionData"}));
    EXPECT_EQ(ReadSettingValue("NCDDatabase"), "");
    EXPECT_EQ(ReadSettingValue("OptionData"), "0");
    EXPECT_FALSE(t.settings.DefaultExchange());  // none chosen: the main window asks
    EXPECT_FALSE(t.settings.SwapBseCode());
    EXPECT_FALSE(t.settings.OptionData());
    EXPECT_EQ(DataFolder(Exchange::NSE), program.str() + "/NSEFiles");
    EXPECT_EQ(DataFolder(Exchange::FO), program.str() + "/F&OFiles");
    EXPECT_TRUE(prompts.shown.empty());
}

// An empty SwapBSECode is written back as "0", an unset BSEDatabase reads as empty, and
// NCDDatabase keeps its text although no exchange folder reads it.
TEST_F(StartTest, LaterRunLoadsSettings) {
    WriteSettingValue("DefaultExchange", "1");
    WriteSettingValue("OptionData", "1");
    WriteSettingValue("SwapBSECode", "");
    WriteSettingValue("NSEDatabase", "/db/nse");
    WriteSettingValue("F&ODatabase", "/db/fo");
    WriteSettingValue("MCXDatabase", "/db/mcx");
    WriteSettingValue("NCDDatabase", "/db/ncd");
    Start();
    EXPECT_EQ(t.settings.DefaultExchange(), Exchange::BSE);
    EXPECT_TRUE(t.settings.OptionData());
    EXPECT_EQ(ReadSettingValue("SwapBSECode"), "0");
    EXPECT_FALSE(t.settings.SwapBseCode());
    EXPECT_EQ(t.settings.DatabaseFolder(Exchange::NSE), "/db/nse");
    EXPECT_EQ(t.settings.DatabaseFolder(Exchange::BSE), "");
    EXPECT_EQ(t.settings.DatabaseFolder(Exchange::FO), "/db/fo");
    EXPECT_EQ(t.settings.DatabaseFolder(Exchange::MCX), "/db/mcx");
    EXPECT_EQ(ReadSettingValue("NCDDatabase"), "/db/ncd");  // kept, never read
}

// A hand-edited settings file: a stored number that is no number or lies outside its range
// counts as absent, so DefaultExchange means "never chosen" and the window asks again.
struct StoredNumbersCase {
    const char* name;
    const char* defaultExchange;
    const char* optionData;
    const char* swapBSECode;
    int exchange, option, swap;  // the exchange by its list position
};

class StoredNumbersTest : public StartTest, public ::testing::WithParamInterface<StoredNumbersCase> {};

// Besides the decoded values, this checks what stays on disk: DefaultExchange keeps its text even
// when it is out of range, while SwapBSECode is rewritten to "0" whenever it counts as absent.
TEST_P(StoredNumbersTest, OutsideTheirRangeCountAsAbsent) {
    const auto& c = GetParam();
    WriteSettingValue("NSEDatabase", "/db/nse");
    WriteSettingValue("DefaultExchange", c.defaultExchange);
    WriteSettingValue("OptionData", c.optionData);
    WriteSettingValue("SwapBSECode", c.swapBSECode);
    Start();
    const auto stored = t.settings.DefaultExchange();
    // 50 is this test's mark for "no exchange stored" and lies outside every list position.
    EXPECT_EQ(stored ? PositionOf(*stored) : 50, c.exchange);  // 50: none, asked again
    EXPECT_EQ(t.settings.OptionData() ? 1 : 0, c.option);
    EXPECT_EQ(t.settings.SwapBseCode() ? 1 : 0, c.swap);
    // Not a first run: the other settings are kept.
    EXPECT_EQ(t.settings.DatabaseFolder(Exchange::NSE), "/db/nse");
    EXPECT_EQ(ReadSettingValue("DefaultExchange"), c.defaultExchange);
    EXPECT_EQ(ReadSettingValue("SwapBSECode"), c.swap == 0 ? "0" : c.swapBSECode);
    EXPECT_TRUE(prompts.shown.empty());
}

// Worked cases: "4" is accepted as position 4, while "7", "-1", "99999999999" and "bse" all leave
// no exchange. The two boxes accept only 0 or 1, so "7", "-1", an overflowing number or an empty
// text all read as 0.
INSTANTIATE_TEST_SUITE_P(
    HandEdited, StoredNumbersTest,
    ::testing::Values(StoredNumbersCase{"InRange", "2", "1", "1", 2, 1, 1},
                      StoredNumbersCase{"NcdexIsAnExchange", "4", "0", "0", 4, 0, 0},
                      StoredNumbersCase{"ExchangeTooHigh", "7", "1", "1", 50, 1, 1},
                      StoredNumbersCase{"ExchangeNegative", "-1", "1", "1", 50, 1, 1},
                      StoredNumbersCase{"ExchangeBeyondAnyInteger", "99999999999", "0", "0", 50, 0, 0},
                      StoredNumbersCase{"ExchangeNoNumber", "bse", "", "1", 50, 0, 1},
                      StoredNumbersCase{"BoxesOutsideZeroOrOne", "1", "7", "2", 1, 0, 0},
                      StoredNumbersCase{"BoxesNegative", "1", "-1", "-1", 1, 0, 0},
                      StoredNumbersCase{"BoxesBeyondAnyInteger", "0", "99999999999", "99999999999", 0, 0, 0}),
    ledrovo::test::ByName());

// A plain file named MCXFiles blocks that folder: exactly one message names it, the other folders
// are still made and the settings are still written.
TEST_F(StartTest, FolderThatCannotBeCreatedIsNamedAndStartGoesOn) {
    testsupport::WriteFile(program / "MCXFiles", "a file in the way");
    Start();
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_NE(prompts.shown[0].text.find("MCXFiles"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(program / "F&OFiles"));
    EXPECT_EQ(ReadSettingValue("OptionData"), "0");
}

// An installed program's folder is not the user's to write: the data folders go to the user's
// data folder, and a portable folder keeps them beside the program.
TEST_F(StartTest, DataFoldersGoToTheUsersFolderWhenTheProgramFolderCannotBeWritten) {
    // First start with a writable program folder: the data folders go beside the program and
    // nothing is created under the user's folder.
    testsupport::TempDir user;
    t.services.folders.userData = (user / "ledrovo").string();
    Start();
    EXPECT_EQ(DataFolder(Exchange::NSE), program.str() + "/NSEFiles");  // writable: beside the program
    EXPECT_FALSE(std::filesystem::exists(user / "ledrovo"));

    testsupport::WriteFile(program / "installed", "a file: nothing can be made below it, by anyone");
    // Placing the program folder below a regular file makes it impossible to create anything
    // there, which forces the data folders into userData, with no message shown.
    t.services.folders.program = (program / "installed" / "bin").string();
    Start();
    for (const char* f : {"NSEFiles", "BSEFiles", "F&OFiles", "MCXFiles", "NCDFiles"})
        EXPECT_TRUE(std::filesystem::is_directory(user / "ledrovo" / f)) << f;
    EXPECT_EQ(DataFolder(Exchange::NSE), (user / "ledrovo" / "NSEFiles").string());
    EXPECT_EQ(DataFolder(Exchange::MCX), (user / "ledrovo" / "MCXFiles").string());
    EXPECT_EQ(prompts.Count("msg"), 0);
}

// One range query: first and last day, whether weekend days may count, and the expected answer.
struct WeekdayCase {
    ledrovo::Date from, to;
    bool allow;
    bool dayToFetch;
};

class DayToFetchTest : public ::testing::TestWithParam<WeekdayCase> {};

// The cases show HasDayToFetch is true when the range holds a weekday, or when allow is set and
// the range is not empty; a range that ends before it starts is false even with allow.
TEST_P(DayToFetchTest, Answers) {
    const auto& c = GetParam();
    EXPECT_EQ(ledrovo::HasDayToFetch(c.from, c.to, c.allow), c.dayToFetch);
}

using ledrovo::MakeDate;
INSTANTIATE_TEST_SUITE_P(
    Ranges, DayToFetchTest,
    ::testing::Values(WeekdayCase{MakeDate(2011, 3, 5), MakeDate(2011, 3, 6), false, false},  // Sat..Sun
                      WeekdayCase{MakeDate(2011, 3, 5), MakeDate(2011, 3, 6), true, true},
                      WeekdayCase{MakeDate(2011, 3, 4), MakeDate(2011, 3, 6), false, true},  // Fri..Sun
                      WeekdayCase{MakeDate(2011, 3, 7), MakeDate(2011, 3, 7), false, true},  // one Monday
                      WeekdayCase{MakeDate(2011, 3, 8), MakeDate(2011, 3, 7), true, false},  // ends before it starts
                      WeekdayCase{MakeDate(2011, 3, 6), MakeDate(2011, 3, 6), false, false}),
    [](const auto& info) {
        // Names each case after the dd-mm of both dates, plus "_allow" when weekend days may
        // count.
        const auto& c = info.param;
        return ledrovo::test::CaseName(
            ledrovo::FormatDate(c.from, "dd-mm") + "_" + ledrovo::FormatDate(c.to, "dd-mm") + (c.allow ? "_allow" : ""),
            info.index);
    });

// Lowercase mm is the month number and MMM its short name; the third argument uppercases the
// result ("07MAR2011"). WeekdayNumber counts from Sunday as 1 to Saturday as 7: 6 March 2011 is a
// Sunday (1) and 5 March a Saturday (7).
TEST(Dates, PatternsAndWeekdays) {
    const auto d = MakeDate(2011, 3, 7);
    EXPECT_EQ(ledrovo::FormatDate(d, "yyyymmdd"), "20110307");
    EXPECT_EQ(ledrovo::FormatDate(d, "DD-MMM-YYYY"), "07-Mar-2011");
    EXPECT_EQ(ledrovo::FormatDate(d, "ddMMMyyyy", true), "07MAR2011");
    EXPECT_EQ(ledrovo::FormatDate(d, "ddmmyy"), "070311");
    EXPECT_EQ(ledrovo::WeekdayNumber(d), 2);  // Monday
    EXPECT_EQ(ledrovo::WeekdayNumber(MakeDate(2011, 3, 6)), 1);
    EXPECT_EQ(ledrovo::WeekdayNumber(MakeDate(2011, 3, 5)), 7);
}
