// The reading of the exchange's corporate-action texts and lists, and the adjusting of kept quotes.
#include <gtest/gtest.h>

#include <fstream>

#include "adjust/CorporateActions.h"
#include "adjust/HistoryAdjuster.h"
#include "adjust/SubjectReader.h"
#include "support/DeepJson.h"
#include "support/TempDir.h"

namespace {
using namespace ledrovo;
using Kind = SubjectReading::Kind;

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

TEST(SubjectReader, ReadsTheExchangesTextsAndGuessesNone) {
    for (const auto& c : kSubjects) {
        SCOPED_TRACE(c.subject);
        const SubjectReading r = ReadSubject(c.subject);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_DOUBLE_EQ(r.factor, c.factor);
        EXPECT_EQ(r.why, c.why);
    }
}

TEST(CorporateActions, ReadsTheListBareOrUnderData) {
    const std::string entries =
        R"([{"symbol":"ABC","series":"EQ","ind":"-","faceVal":"10","subject":"Bonus 1:1","exDate":"17-Oct-2023"},)"
        R"({"symbol":"XYZ","series":"EQ","subject":"Dividend - Rs 5.5 Per Share","exDate":"-"},)"
        R"({"symbol":"","series":"EQ","subject":"Bonus 1:1","exDate":"17-Oct-2023"},)"
        R"({"symbol":"DEF","series":"BE","subject":"Fv Splt Frm Rs 10 To Re 1","exDate":"02-Nov-2023"}])";
    const std::vector<CorporateAction> expected = {
        {"ABC", "EQ", "Bonus 1:1", MakeDate(2023, 10, 17)},
        {"DEF", "BE", "Fv Splt Frm Rs 10 To Re 1", MakeDate(2023, 11, 2)},
    };
    for (const std::string& text : {entries, R"({"data":)" + entries + "}"}) {
        std::string why;
        const auto list = ReadCorporateActions(text, why);
        ASSERT_TRUE(list) << why;
        EXPECT_EQ(*list, expected);
    }
    // Kept with the day it was fetched, and read back the same.
    const auto kept = KeptCorporateActions(entries, MakeDate(2023, 12, 1));
    ASSERT_TRUE(kept);
    EXPECT_EQ(FetchedOn(*kept), MakeDate(2023, 12, 1));
    std::string why;
    EXPECT_EQ(ReadCorporateActions(*kept, why), expected);

    for (const std::string& bad : {std::string("<html>Access Denied</html>"), std::string(R"({"error":"x"})"),
                                   std::string(R"({"data":{"symbol":"ABC"}})"), testsupport::NestedArrays(testsupport::kHostileDepth)}) {
        EXPECT_FALSE(ReadCorporateActions(bad, why)) << bad.substr(0, 40);
        EXPECT_FALSE(why.empty());
        EXPECT_LT(why.size(), 200u);
        EXPECT_FALSE(KeptCorporateActions(bad, MakeDate(2023, 12, 1)));
    }
}

struct RowCase {
    const char* row;
    double factor;
    const char* adjusted;  // nullptr: refused
};

TEST(HistoryAdjuster, PricesDividedVolumeAndOpenInterestMultiplied) {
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
    EXPECT_DOUBLE_EQ(f.At("ABC", MakeDate(2023, 10, 16)), 10);
    EXPECT_DOUBLE_EQ(f.At("ABC", MakeDate(2023, 10, 17)), 5);
    EXPECT_DOUBLE_EQ(f.At("ABC", MakeDate(2023, 11, 2)), 1);
    EXPECT_DOUBLE_EQ(f.At("XYZ", MakeDate(2023, 10, 16)), 1);
    EXPECT_TRUE(f.AnyAfter(MakeDate(2023, 11, 1)));
    EXPECT_FALSE(f.AnyAfter(MakeDate(2023, 11, 2)));
}

}  // namespace
