// The reading of the exchange's corporate-action texts and lists, and the adjusting of kept quotes.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>

#include "adjust/AdjustedImports.h"
#include "adjust/CorporateActions.h"
#include "adjust/HistoryAdjuster.h"
#include "adjust/SubjectReader.h"
#include "adjust/TextForms.h"
#include "base/RunLogLines.h"
#include "support/DeepJson.h"
#include "support/LoopbackServer.h"
#include "support/QuickPacing.h"
#include "support/ShippedSources.h"
#include "support/TempDir.h"
#include "transfer/HttpTransfer.h"

namespace {
using namespace ledrovo;
namespace fs = std::filesystem;
using Kind = SubjectReading::Kind;

// One expected reading: kind, factor (1 whenever nothing adjusts) and the why text, which is empty
// when the text adjusts cleanly or lists the parts that were not adjusted.
struct SubjectCase {
    const char* subject;
    Kind kind;
    double factor;
    const char* why;
};

// Texts as the exchange publishes them, typing slips included.
const SubjectCase kSubjects[] = {
    {"Bonus 1:1", Kind::Adjusts, 2, ""},
    {"Bonus 1 : 1", Kind::Adjusts, 2, ""},
    {"Bonus 1: 1", Kind::Adjusts, 2, ""},
    {"Bonus 2:1", Kind::Adjusts, 3, ""},
    {"Bonus 10:1", Kind::Adjusts, 11, ""},
    {"Face Value Split (Sub-Division) - From Rs 10/- Per Share To Rs 2/- Per Share", Kind::Adjusts, 5, ""},
    {"Face Value Split (Sub-Division) - From Rs 2/- Per Share To Re 1/- Per Share", Kind::Adjusts, 2, ""},
    {"Face Value Split (Sub-Division): From Rs 10/- Per Share To Re 1/- Per Share", Kind::Adjusts, 10, ""},
    {"Face Valus Split (Sub-Division) - From Rs 10/- Per Share To Rs 2/- Per Share", Kind::Adjusts, 5, ""},
    {"Face Value Split From Rs 10 To Re 1 (Record Date Revised)", Kind::Adjusts, 10, ""},
    {"Fv Splt Frm Rs 10 To Re 1", Kind::Adjusts, 10, ""},
    {"Consolidation Of Equity Shares From Re 1 Per Share To Rs 10 Per Share", Kind::Adjusts, 0.1, ""},
    {"Bonus 1:1 / Face Value Split - From Rs 10/- Per Share To Rs 5/- Per Share", Kind::Adjusts, 4, ""},
    {"Annual General Meeting/ Dividend - Rs 29.50/- Per Share And Bonus 1:1", Kind::Adjusts, 2,
     "dividend, general meeting"},
    {"Interim Dividend - Rs 1.50/- Per Share / Face Value Split - From Rs 10/- Per Share To Rs 5/- Per Share "
     "(Purpose Revised)",
     Kind::Adjusts, 2, "dividend"},
    {"Rights 1:5 @ Premium Rs 390/- Per Share", Kind::NotAdjusted, 1, "rights"},
    {"Rights 6:109 @ Premium Rs. 448/- Per Share", Kind::NotAdjusted, 1, "rights"},
    {"Rights : 24:10 At Par", Kind::NotAdjusted, 1, "rights"},
    {"Dividend - Rs 5.5 Per Share", Kind::NotAdjusted, 1, "dividend"},
    {"Interim Divdend - Rs 5/- Per Share", Kind::NotAdjusted, 1, "dividend"},
    {"Scheme Of Arrangement - Bonus Debentures 1:1", Kind::NotAdjusted, 1, "bonus debentures or preference shares"},
    {"Scheme Of Arrangement - Bonus Ncrps 4:1", Kind::NotAdjusted, 1, "bonus debentures or preference shares"},
    {"Demerger", Kind::NotAdjusted, 1, "demerger"},
    // The reduction and the consolidation cancel: the consolidation alone would be wrong.
    {"Capital Reduction Rs 10 To Rs 1 / Consolidation Rs 1 To Rs.10", Kind::NotAdjusted, 1, "capital reduction"},
    // Never guessed.
    {"Bonus", Kind::Unread, 1, "not read for certain"},
    {"Face Value Split", Kind::Unread, 1, "not read for certain"},
    {"Face Value Split - From Rs 2/- Per Share To Rs 10/- Per Share", Kind::Unread, 1, "not read for certain"},
    {"Bonus 1:1 / Bonus 1:2", Kind::Unread, 1, "not read for certain"},
    {"Bonus 0:1", Kind::Unread, 1, "not read for certain"},
    {"Amalgamation", Kind::Unread, 1, "not read for certain"},
    {"", Kind::Unread, 1, "not read for certain"},
};

// The factors follow from the table: Bonus a:b gives (a + b) / b, so 2:1 gives 3 and 10:1 gives
// 11. A split from 10 to 2 gives 5, and a consolidation from 1 to 10 gives 0.1. Bonus 1:1 together
// with a split from 10 to 5 gives 2 * 2 = 4.
TEST(SubjectReader, ReadsTheExchangesTextsAndGuessesNone) {
    for (const auto& c : kSubjects) {
        SCOPED_TRACE(c.subject);
        const SubjectReading r = ReadSubject(c.subject);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_DOUBLE_EQ(r.factor, c.factor);
        EXPECT_EQ(r.why, c.why);
    }
}

// Texts made to hurt the reader: none adjusts, and none brings it down. The digits once overflowed the
// stack of a recursive matcher; the split that overflows to infinity and the consolidation that
// underflows to 0 once gave a NaN factor that passed the range check.
TEST(SubjectReader, HostileTextsAreNotReadAndNoFactorLeavesTheRange) {
    // With 170 zeros, 1 followed by the zeros is 1e170 and 0.(zeros)1 is 1e-171. The split's 1e341
    // becomes infinity, the consolidation's 1e-341 becomes 0, and their product is NaN.
    const std::string ones(30000, '1'), zeros(170, '0');
    // The edge sits at 1000: Bonus 999:1 gives (999 + 1) / 1 = 1000 and is read, 1000:1 gives 1001
    // and is not, and a consolidation to 1001 (1/1001) is refused too. Bonus 9:1 and a 1000-to-1
    // split are each in range, but 10 * 1000 is not.
    const SubjectCase cases[] = {
        {"Bonus 999:1", Kind::Adjusts, 1000, ""},
        {"Bonus 1000:1", Kind::Unread, 1, "not read for certain"},
        {"Consolidation Of Equity Shares From Re 1 Per Share To Rs 1001 Per Share", Kind::Unread, 1,
         "not read for certain"},
        // Each in range, together not.
        {"Bonus 9:1 / Face Value Split - From Rs 1000/- Per Share To Re 1/- Per Share", Kind::Unread, 1,
         "not read for certain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject);
        const SubjectReading r = ReadSubject(c.subject);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_DOUBLE_EQ(r.factor, c.factor);
        EXPECT_EQ(r.why, c.why);
    }
    // Thirty thousand digits on either side of the colon, the infinite-times-zero pair, and a
    // split whose amount is a 30000-digit number.
    const std::string hostile[] = {
        "Bonus " + ones + ":1",
        "Bonus 1:" + ones,
        "Face Value Split From Rs 1" + zeros + " To Rs 0." + zeros + "1 / Consolidation From Re 0." + zeros +
            "1 To Rs 1" + zeros,
        "Face Value Split From Rs " + ones + " To Re 1",
    };
    for (const std::string& subject : hostile) {
        SCOPED_TRACE(subject.substr(0, 60));
        const SubjectReading r = ReadSubject(subject);
        EXPECT_EQ(r.kind, Kind::Unread);
        // An exact comparison: a NaN factor would fail it, since NaN compares unequal to 1.
        EXPECT_EQ(r.factor, 1);
        EXPECT_EQ(r.why, "not read for certain");
    }
}

// The reader's forms, matched by the scanner and by the library's matcher on texts short enough for
// the latter: the same matches, the same groups.
TEST(TextForms, FindWhatALibraryMatcherFinds) {
    // The fragment shared by the split and consolidation forms; its two groups capture the amount
    // before "to" and the amount after it, decimals allowed.
    const std::string faceValues =
        R"(\b(?:rs|re|inr)\.?\s*(\d+(?:\.\d+)?)\s*(?:/-)?\s*(?:per\s*(?:equity\s*)?share|each)?\s*to\s*)"
        R"((?:rs|re|inr)\.?\s*(\d+(?:\.\d+)?))";
    // The reader's forms, plus a last one with alternation and a lazy bounded repeat that checks
    // the scanner's choice of match order and length.
    const std::vector<std::string> patterns = {
        R"(bonus\s*(?:of\s*)?(?:debenture|ncrp|ncd|preference|pref\b|redeemable|dvr))",
        R"(de-?\s*merger)",
        R"(capital\s*reduction|reduction\s*(?:of|in)\s*(?:share\s*)?capital)",
        R"(bonus\s*(?:issue\s*)?(?:of\s*)?(?:equity\s*)?(?:shares?\s*)?(\d+)\s*:\s*(\d+))",
        R"((?:(?:face\s*val\w*\s*)?split|fv\s*spl\w*|sub-?\s*division)[^\d/]{0,40}?)" + faceValues,
        R"(consolidat\w*[^\d/]{0,60}?)" + faceValues,
        R"(dividend|divdend|\bdiv\b)",
        R"(\brights?\b)",
        R"(general\s*meeting|\bagm\b|\begm\b)",
        R"(buy\s*-?\s*back)",
        R"(bonus|split|splt|sub-?\s*division|consolidat)",
        R"([a-c]+x?|\d{2,3}?)",
    };
    // Texts with several matches each, missing spaces, decimal amounts, a bonus without its second
    // number, and an empty text.
    std::vector<std::string> texts = {
        "face valuesplit rs10 to rs 5 and face value split from rs 2 to re 1",
        "split 10/- to rs 2 rs 10 to rs 1",
        "fv splitting rs 10 to rs. 2.50 each split re 1 to inr 0.5",
        "bonus issue of equity shares 3 : 2 bonus shares1:1 bonus 4:",
        "abcx 1234 ab 12 cc",
        "div divdend dividend rights right rightsissue agm egmx",
        "",
    };
    for (const auto& c : kSubjects) {
        std::string lower = c.subject;
        // The forms are written in lower case and no case-insensitive flag is used, so the
        // subjects are lowered first; the cast to unsigned char keeps tolower defined for bytes
        // above 127.
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        texts.push_back(lower);
    }
    for (const std::string& pattern : patterns) {
        // std::regex uses the ECMAScript grammar by default, and its matches are the reference
        // here.
        const std::regex library(pattern);
        const TextForm form(pattern);
        for (const std::string& text : texts) {
            SCOPED_TRACE(pattern + " in \"" + text + "\"");
            std::vector<std::string> expected, found;
            // Each match is written as "position+length" followed by each group in brackets; a
            // group that took no part prints as "[]", so the scanner must give an empty group
            // there as well.
            for (std::sregex_iterator it(text.begin(), text.end(), library), end; it != end; ++it) {
                std::string m = std::to_string(it->position()) + "+" + std::to_string(it->length());
                for (size_t g = 1; g < it->size(); ++g) m += " [" + it->str(g) + "]";
                expected.push_back(m);
            }
            for (const TextForm::Match& m : form.All(text)) {
                // The scanner gives begin and end offsets, so the length is end - begin, which
                // makes its output comparable with the library's.
                std::string f = std::to_string(m.begin) + "+" + std::to_string(m.end - m.begin);
                for (const auto g : m.groups) f += " [" + std::string(g) + "]";
                found.push_back(f);
            }
            EXPECT_EQ(found, expected);
        }
    }
}

TEST(CorporateActions, ReadsTheListBareOrUnderData) {
    // The XYZ entry has "-" as its ex-date and the third entry has an empty symbol, so only ABC
    // and DEF are expected; extra fields such as faceVal are ignored.
    const std::string entries =
        R"([{"symbol":"ABC","series":"EQ","ind":"-","faceVal":"10","subject":"Bonus 1:1","exDate":"17-Oct-2023"},)"
        R"({"symbol":"XYZ","series":"EQ","subject":"Dividend - Rs 5.5 Per Share","exDate":"-"},)"
        R"({"symbol":"","series":"EQ","subject":"Bonus 1:1","exDate":"17-Oct-2023"},)"
        R"({"symbol":"DEF","series":"BE","subject":"Fv Splt Frm Rs 10 To Re 1","exDate":"02-Nov-2023"}])";
    const std::vector<CorporateAction> expected = {
        {"ABC", "EQ", "Bonus 1:1", MakeDate(2023, 10, 17)},
        {"DEF", "BE", "Fv Splt Frm Rs 10 To Re 1", MakeDate(2023, 11, 2)},
    };
    // The same entries are read once as a bare array and once wrapped under "data".
    for (const std::string& text : {entries, R"({"data":)" + entries + "}"}) {
        const auto list = ReadCorporateActions(text);
        ASSERT_TRUE(list) << list.error();
        EXPECT_EQ(*list, expected);
    }
    // Kept with the day it was fetched, and read back the same.
    const auto kept = KeptCorporateActions(entries, MakeDate(2023, 12, 1));
    ASSERT_TRUE(kept);
    EXPECT_EQ(FetchedOn(*kept), MakeDate(2023, 12, 1));
    const auto again = ReadCorporateActions(*kept);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, expected);

    // An HTML page, an object without data, data that is an object instead of an array, and arrays
    // nested to the hostile depth must all be refused with a short, non-empty reason, and none of
    // them is kept.
    for (const std::string& bad :
         {std::string("<html>Access Denied</html>"), std::string(R"({"error":"x"})"),
          std::string(R"({"data":{"symbol":"ABC"}})"), testsupport::NestedArrays(testsupport::kHostileDepth)}) {
        const auto list = ReadCorporateActions(bad);
        ASSERT_FALSE(list) << bad.substr(0, 40);
        EXPECT_FALSE(list.error().empty());
        EXPECT_LT(list.error().size(), 200u);
        EXPECT_FALSE(KeptCorporateActions(bad, MakeDate(2023, 12, 1)));
    }
}

// A raw day row and the factor to apply; a null adjusted value means the row is expected to be
// refused.
struct RowCase {
    const char* row;
    double factor;
    const char* adjusted;  // nullptr: refused
};

TEST(HistoryAdjuster, PricesDividedVolumeAndOpenInterestMultiplied) {
    // Prices are divided and written with two decimals, while volume and open interest are
    // multiplied and rounded. For example, 205.35 / 2 gives 102.68, 1000 / 3 gives 333.33 with 333
    // * 3 = 999 and 7 * 3 = 21, and 12345 * 0.1 = 1234.5 gives 1235. A row without open interest,
    // or with a non-numeric price, is refused.
    const RowCase cases[] = {
        {"ABC,14-OCT-2023,200.00,210.50,190.10,205.35,1000,0", 2, "ABC,14-OCT-2023,100.00,105.25,95.05,102.68,2000,0"},
        {"ABC,14-OCT-2023,1000,1010,990,1005,333,7", 3, "ABC,14-OCT-2023,333.33,336.67,330.00,335.00,999,21"},
        {"ABC,14-OCT-2023,5,5.5,4.5,5,12345,0", 0.1, "ABC,14-OCT-2023,50.00,55.00,45.00,50.00,1235,0"},
        {"ABC,14-OCT-2023,5,5.5,4.5,5,12345", 2, nullptr},
        {"ABC,14-OCT-2023,5,x,4.5,5,12345,0", 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const auto r = AdjustImportRow(c.row, c.factor);
        if (!c.adjusted) {
            EXPECT_FALSE(r);
            continue;
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, c.adjusted);
    }
}

// Factors of one symbol multiply across its later actions, and the ex-date itself is not adjusted.
TEST(HistoryAdjuster, FactorsOfLaterExDatesMultiply) {
    PriceFactors f;
    f.Add("ABC", MakeDate(2023, 10, 17), 2);
    f.Add("ABC", MakeDate(2023, 11, 2), 5);
    // Before both ex-dates the factors multiply, 2 * 5 = 10. On 17 Oct only the November action
    // still lies ahead, giving 5. On its own ex-date the factor is 1, and an unknown symbol also
    // gets 1.
    EXPECT_DOUBLE_EQ(f.At("ABC", MakeDate(2023, 10, 16)), 10);
    EXPECT_DOUBLE_EQ(f.At("ABC", MakeDate(2023, 10, 17)), 5);
    EXPECT_DOUBLE_EQ(f.At("ABC", MakeDate(2023, 11, 2)), 1);
    EXPECT_DOUBLE_EQ(f.At("XYZ", MakeDate(2023, 10, 16)), 1);
    // AnyAfter is strict: the action on 2 Nov counts after 1 Nov but not after 2 Nov.
    EXPECT_TRUE(f.AnyAfter(MakeDate(2023, 11, 1)));
    EXPECT_FALSE(f.AnyAfter(MakeDate(2023, 11, 2)));
}

// The adjusting of an export over kept files: what is read is applied, what is not is reported and
// left out, and the files, the ledger and the lines are as they have always been.
class AdjustedImportsTest : public testing::Test {
protected:
    // Kept days 12, 16 and 17 Oct are written. ABC trades near 200 before 17 Oct and near half of
    // that from 17 Oct on, with its open interest doubled. DEF and XYZ are the same every day.
    void SetUp() override {
        auto opened = Ledger::Open((dir / "ledger.db").string());
        ASSERT_TRUE(opened) << opened.error();
        ledger = std::move(*opened);
        fs::create_directories(data);
        for (const auto& [file, date] : {std::pair{"20231012", "12-OCT-2023"}, std::pair{"20231016", "16-OCT-2023"},
                                         std::pair{"20231017", "17-OCT-2023"}}) {
            // In yyyymmdd form, comparing the strings orders the days.
            const bool before = std::string(file) < "20231017";
            std::string text = std::string(kNseImportHeader) + "\r\n";
            text += std::string("ABC,") + date +
                    (before ? ",200,210.5,190.1,205.35,1000,30" : ",101,106,99,104,2100,60") + "\r\n";
            text += std::string("DEF,") + date + ",50,51,49,50.5,700,0\r\n";
            text += std::string("XYZ,") + date + ",10,11,9,10.5,300,0\r\n";
            testsupport::WriteFile(data / (std::string(file) + ".txt"), text);
        }
    }
    void KeepActions(const std::string& entries) {
        // October's list, stored with a fetch day after the month ended.
        testsupport::WriteFile(data / "corporate-actions-2023-10.json",
                               R"({"fetched":"01-11-2023","data":[)" + entries + "]}");
    }
    static std::string Action(const std::string& symbol, const std::string& subject) {
        // Every action built here has its ex-date on 17 Oct 2023.
        return R"({"symbol":")" + symbol + R"(","series":"EQ","subject":")" + subject + R"(","exDate":"17-Oct-2023"})";
    }
    std::string Kept(const char* day) const { return (data / (std::string(day) + ".txt")).string(); }

    testsupport::TempDir dir;
    fs::path data = dir / "NSEFiles";
    std::unique_ptr<Ledger> ledger;
    LogLines lines;
    RunEvents events{&lines};
    // 12 Oct lies before the range and is reached only through the history files.
    const Date from = MakeDate(2023, 10, 16), to = MakeDate(2023, 10, 17);
};

TEST_F(AdjustedImportsTest, ReadableActionsAreAppliedTheRestReportedAndLeftOut) {
    const std::string digits = "Bonus " + std::string(30000, '1') + ":1";
    // The exact duplicate "Bonus 999:1" is listed once in the report. XYZ's two factors of 1000
    // multiply out of range, and DEF's text is 6 + 30000 + 2 = 30008 characters long, shown as its
    // first 60 characters followed by "...".
    KeepActions(Action("ABC", "Bonus 1:1") + "," + Action("DEF", digits) + "," + Action("XYZ", "Bonus 999:1") + "," +
                Action("XYZ", "Bonus 999 : 1") + "," + Action("XYZ", "Bonus 999:1"));
    AdjustedImports adjusted(Exchange::NSE, data.string(), from, to, *ledger, events);
    // Reported as the plan is made, in the list's order.
    EXPECT_EQ(lines.Text(),
              "Not adjusted DEF 17-10-2023 (text of 30008 characters, not read): Bonus " + std::string(54, '1') +
                  "...\r\n"
                  "Not adjusted XYZ 17-10-2023 (factors together out of range): Bonus 999:1 / Bonus 999 : 1\r\n");

    // 16 Oct is before ABC's ex-date, so a separate adjusted copy is returned: ABC halved, volume
    // 1000 to 2000 and open interest 30 to 60, while DEF and XYZ, not adjusted, are unchanged.
    const auto day = adjusted.DayFile(MakeDate(2023, 10, 16), Kept("20231016"));
    ASSERT_TRUE(day) << day.error();
    EXPECT_NE(*day, Kept("20231016"));
    EXPECT_EQ(testsupport::ReadFile(*day),
              "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\n"
              "ABC,16-OCT-2023,100.00,105.25,95.05,102.68,2000,60\r\n"
              "DEF,16-OCT-2023,50,51,49,50.5,700,0\r\n"
              "XYZ,16-OCT-2023,10,11,9,10.5,300,0\r\n");
    const auto exDay = adjusted.DayFile(MakeDate(2023, 10, 17), Kept("20231017"));
    ASSERT_TRUE(exDay);
    EXPECT_EQ(*exDay, Kept("20231017"));  // nothing after it: the kept file itself

    // One history file holding only ABC's adjusted rows before the ex-date, including 12 Oct from
    // before the range.
    const auto history = adjusted.HistoryFiles();
    ASSERT_TRUE(history) << history.error();
    ASSERT_EQ(history->size(), 1u);
    EXPECT_EQ(testsupport::ReadFile(history->front()),
              "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\n"
              "ABC,12-OCT-2023,100.00,105.25,95.05,102.68,2000,60\r\n"
              "ABC,16-OCT-2023,100.00,105.25,95.05,102.68,2000,60\r\n");

    // Applying writes ABC's adjustment to the ledger and logs it as the last line.
    ASSERT_TRUE(adjusted.Applied());
    EXPECT_EQ(lines.Lines().back().text, "Adjusted ABC before 17-10-2023 (x2): Bonus 1:1 (no witness)");
    const auto read = ledger->Adjustments(Exchange::NSE);
    ASSERT_TRUE(read) << read.error();
    const auto& records = *read;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].symbol, "ABC");
    EXPECT_EQ(records[0].exDate, MakeDate(2023, 10, 17));
    EXPECT_EQ(records[0].factor, 2);
    EXPECT_EQ(records[0].subject, "Bonus 1:1");

    // Applied once: a second plan over the same dates applies nothing, and adjusts with the ledger's.
    LogLines again;
    const RunEvents againEvents{&again};
    // The ledger already holds ABC's adjustment, so the second plan needs no history file, still
    // adjusts the day file with the ledger's factor, and logs no new Adjusted line.
    AdjustedImports second(Exchange::NSE, data.string(), from, to, *ledger, againEvents);
    const auto secondHistory = second.HistoryFiles();
    ASSERT_TRUE(secondHistory);
    EXPECT_TRUE(secondHistory->empty());
    const auto secondDay = second.DayFile(MakeDate(2023, 10, 16), Kept("20231016"));
    ASSERT_TRUE(secondDay);
    EXPECT_EQ(testsupport::ReadFile(*secondDay), testsupport::ReadFile(*day));
    ASSERT_TRUE(second.Applied());
    EXPECT_EQ(again.Text().find("Adjusted"), std::string::npos) << again.Text();
}

// A close still apart across its ex-date after adjusting is named; the adjusted copies go with the
// plan.
TEST_F(AdjustedImportsTest, CloseJumpStillApartIsNamedAndTheCopiesGoWithTheImports) {
    // Halving XYZ's 10.50 on 16 Oct gives 5.25 against 10.50 on 17 Oct, a jump that Applied
    // reports as a Check line.
    KeepActions(Action("XYZ", "Bonus 1:1"));  // XYZ's close did not halve: the text or the data is wrong
    std::string historyFile;
    {
        AdjustedImports adjusted(Exchange::NSE, data.string(), from, to, *ledger, events);
        const auto history = adjusted.HistoryFiles();
        ASSERT_TRUE(history);
        ASSERT_EQ(history->size(), 1u);
        historyFile = history->front();
        ASSERT_TRUE(adjusted.Applied());
        EXPECT_EQ(lines.Text(),
                  "Adjusted XYZ before 17-10-2023 (x2): Bonus 1:1 (no witness)\r\n"
                  "Check XYZ: close 5.25 on 16-10-2023, 10.50 on 17-10-2023 after adjusting\r\n");
        EXPECT_TRUE(fs::exists(historyFile));
    }
    EXPECT_FALSE(fs::exists(historyFile));
    // Only the three kept day files and the corporate actions list remain.
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 4);  // the kept files alone
}

// The corporate actions of a range, one request a month after the site's cookie step, which the
// transfer takes; a month's kept list is asked for again only while it may still grow (fetched before
// the month ended), and not on the day it was fetched.
TEST(CorporateActionsFetch, KeptPerMonthAndAskedAgainOnlyWhileTheMonthRuns) {
    testsupport::TempDir dir;
    testsupport::LoopbackServer server;
    server.UseAsMirror();
    TransferPacing pacing;
    pacing.politeness = testsupport::QuickPoliteness();
    HttpTransfer transfer{pacing};
    using testsupport::Reply;
    const Date today = MakeDate(2026, 12, 13);
    // Each month is asked for as a whole, first to last day, whatever part of it the range covers.
    const std::string november = testsupport::CorporateActionsAddress(MakeDate(2026, 11, 1), MakeDate(2026, 11, 30));
    const std::string december = testsupport::CorporateActionsAddress(MakeDate(2026, 12, 1), MakeDate(2026, 12, 31));
    const auto& sources = testsupport::ShippedSources().Section(section::kNseCorporateActions);
    // The site's home page is served first and sets the cookie that the list replies go with.
    server.Serve("https://www.nseindia.com/", {Reply{200, "<html>home</html>", "nsit=abc123; Path=/"}});
    server.Serve(november,
                 {Reply{200, R"([{"symbol":"ABC","series":"EQ","subject":"Bonus 1:1","exDate":"20-Nov-2026"}])", "",
                        "nsit=abc123"}});
    server.Serve(december, {Reply{200, R"({"data":[]})", "", "nsit=abc123"}});
    // The range from 20 Nov to 5 Dec touches two months, so one home-page request and two list
    // requests are made.
    const auto fetched =
        FetchCorporateActions(transfer, sources, dir.str(), MakeDate(2026, 11, 20), MakeDate(2026, 12, 5), today);
    ASSERT_TRUE(fetched) << fetched.error();
    const std::string nsePath = "/www.nseindia.com/api/corporates-corporateActions?index=equities&from_date=";
    EXPECT_EQ(server.Targets(),
              (std::vector<std::string>{"/www.nseindia.com/", nsePath + "01-11-2026&to_date=30-11-2026",
                                        nsePath + "01-12-2026&to_date=31-12-2026"}));
    EXPECT_EQ(KeptActions(dir.str(), MakeDate(2026, 11, 1), MakeDate(2026, 12, 31)),
              (std::vector<CorporateAction>{{"ABC", "EQ", "Bonus 1:1", MakeDate(2026, 11, 20)}}));

    // Later the same day: nothing is asked again.
    ASSERT_TRUE(
        FetchCorporateActions(transfer, sources, dir.str(), MakeDate(2026, 11, 20), MakeDate(2026, 12, 5), today));
    EXPECT_EQ(server.Targets().size(), 3u);

    // The next day: November is complete, December asked again; a page instead of the list keeps
    // what was kept and says why.
    const Date tomorrow = today + std::chrono::days{1};
    server.Serve(december, {Reply{200, "<html>Access Denied</html>", "", "nsit=abc123"}});
    // Only December's list is asked for: the count goes from 3 to 4, so the home page is not
    // requested again.
    const auto refused =
        FetchCorporateActions(transfer, sources, dir.str(), MakeDate(2026, 11, 20), MakeDate(2026, 12, 5), tomorrow);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("not a list of corporate actions"), std::string::npos) << refused.error();
    EXPECT_EQ(server.Targets().back(), nsePath + "01-12-2026&to_date=31-12-2026");
    EXPECT_EQ(server.Targets().size(), 4u);
    // The refused reply leaves December's kept file, and its fetch day of 13 Dec, untouched.
    EXPECT_EQ(FetchedOn(testsupport::ReadFile(CorporateActionsPath(dir.str(), 2026, 12))), today);
    // Only the two months' lists remain in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);  // no reply left

    // No answer at all: the transfer's reason.
    server.Serve(december, {Reply{404, "", ""}});
    // A range inside December alone; with no list in the reply, the error is the transfer's own
    // status text.
    const auto missing =
        FetchCorporateActions(transfer, sources, dir.str(), MakeDate(2026, 12, 1), MakeDate(2026, 12, 1), tomorrow);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "HTTP 404");
}

}  // namespace
