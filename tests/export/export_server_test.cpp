// The export end to end through the stand-in server as real processes, with real exchange files,
// read back from the server's SQLite file.
#include <gtest/gtest.h>

#include "amibroker/ServerFixture.h"
#include "base/Exchanges.h"
#include "base/RunLogLines.h"
#include "base/Text.h"
#include "convert/BseConverter.h"
#include "convert/FileNames.h"
#include "convert/FoConverter.h"
#include "convert/NseConverter.h"
#include "export/Export.h"
#include "ledger/Ledger.h"

namespace {
using namespace servertest;

// Builds on ServerFixture for the temporary folder, database, session and program folder. Request
// fills an ExportRequest from its arguments and the current program folder. Run clears lines
// first, so lines holds only the latest export's log. Export returns just the outcome.
struct ExportServerFixture : ServerFixture {
    // An export of one exchange's data folder into a database.
    ledrovo::ExportRequest Request(ledrovo::Exchange exchange, const fs::path& data, const std::string& database,
                                   ledrovo::Date from, ledrovo::Date to, bool indexFile = true) const {
        ledrovo::ExportRequest r;
        r.exchange = exchange;
        r.dataFolder = data.string();
        r.databaseFolder = database;
        r.programFolder = programFolder;
        r.from = from;
        r.to = to;
        r.indexFile = indexFile;
        return r;
    }
    ledrovo::ExportResult Run(const ledrovo::ExportRequest& request, ledrovo::Ledger* ledger = nullptr) {
        lines = ledrovo::LogLines();
        // RunEvents is given the address of lines, and that is where the export writes its log
        // lines.
        return ledrovo::RunExport(request, *session, ledrovo::RunEvents{&lines}, ledger);
    }
    ledrovo::ExportOutcome Export(ledrovo::Exchange exchange, const fs::path& data, const std::string& database,
                                  ledrovo::Date from, ledrovo::Date to, bool indexFile = true) {
        return Run(Request(exchange, data, database, from, to, indexFile)).outcome;
    }
    ledrovo::LogLines lines;  // of the last export
};

TEST_F(ExportServerFixture, MissingServerAndEmptyDatabasePathFailWithTheirReasons) {
    const ledrovo::Date day = ledrovo::MakeDate(2016, 1, 1);
    // The program folder is pointed at an empty path where no server can be started.
    UseProgramFolder((dir / "noserver").string());
    const auto unreached = Run(Request(ledrovo::Exchange::NSE, dir / "NSEFiles", db, day, day));
    EXPECT_EQ(unreached.outcome, ledrovo::ExportOutcome::Failed);
    EXPECT_EQ(unreached.reason.rfind("the charting program could not be reached: ", 0), 0u) << unreached.reason;
    // The prefix is 43 characters long, so a longer reason means some detail follows it.
    EXPECT_GT(unreached.reason.size(), 43u) << unreached.reason;
    EXPECT_FALSE(session->Available());

    UseProgramFolder(LEDROVO_BIN_DIR);
    // The server folder is restored. An empty database path then gets as far as the charting
    // program, which refuses it with DatabaseError.
    const auto refused = Run(Request(ledrovo::Exchange::NSE, dir / "NSEFiles", "", day, day));
    EXPECT_EQ(refused.outcome, ledrovo::ExportOutcome::DatabaseError);
    EXPECT_EQ(refused.reason, "the charting program did not open the database \"\"");
    EXPECT_TRUE(Servers().empty());  // the instance the run started was ended all the same
}

// Real exchange files through the converters, exported, and read back from the database; the
// expected quotes are read off the exchange files here, independently of the converters.
struct EndToEnd : ExportServerFixture {
    // Keyed by ticker and ISO date. Assigning through Expect overwrites any earlier value, which
    // gives the later-line-wins rule.
    Quotes expected;  // what the database must hold: a later line of the same ticker and date wins

    // Parses five price and volume fields starting at first with strtod (a field that does not
    // parse becomes 0). The open interest is added as the sixth value.
    void Expect(const std::string& ticker, const std::string& date, const std::vector<std::string>& f, size_t first,
                double oi) {
        Values v{};
        for (int i = 0; i < 5; ++i) v[i] = std::strtod(f[first + i].c_str(), nullptr);
        v[5] = oi;
        expected[{ticker, date}] = v;
    }

    ledrovo::ConvertOptions choices;  // EQ and BE, no Metastock file, names as BSE symbols

    // An NSE bhavcopy converted into the import file out (EQ and BE rows).
    void NseFile(const std::string& bhav, const std::string& out, bool expect) {
        const fs::path source = fs::path(LEDROVO_REALDATA_DIR) / "nse_cm_legacy" / bhav;
        // The bhavcopy is copied next to out under a .csv name, for example 20160101.txt becomes
        // 20160101.csv. The converter then writes the .txt import file from it.
        const std::string dayFile = ledrovo::ReplaceAll(out, ".txt", ".csv");
        fs::copy_file(source, dayFile, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(ledrovo::ConvertNseDayFile(dayFile, {}, false, choices).ok());
        ASSERT_TRUE(fs::exists(out));
        // With expect false, the file is still converted and checked, but it adds nothing to
        // expected; it is used for a day the export range leaves out.
        if (!expect) return;
        for (const auto& line : Lines(source)) {
            const auto f = Split(line);
            // Header rows and any series other than EQ and BE are skipped. Columns 2 to 5 and 8
            // supply the prices and the volume.
            if (f[0] == "SYMBOL" || (f[1] != "EQ" && f[1] != "BE")) continue;
            const std::vector<std::string> prices{f[2], f[3], f[4], f[5], f[8]};
            Expect(f[0], "2016-01-01", prices, 0, 0);
        }
    }
};

// Adjusted history: a bonus and a split of the kept list applied to the quotes before their
// ex-dates (prices divided, volume and open interest multiplied), once, as the ledger records; the
// kept import files stay as the exchange's data gave them.
TEST_F(ExportServerFixture, SplitAndBonusAdjustTheQuotesBeforeTheirExDatesOnce) {
    using ledrovo::MakeDate;
    const fs::path data = dir / "NSEFiles";
    fs::create_directories(data);
    // ABC's bonus goes ex on 17 Oct and DEF's split on 16 Oct, so the five days include dates
    // before and after each.
    const std::pair<const char*, const char*> days[] = {{"20231012", "12-OCT-2023"},
                                                        {"20231013", "13-OCT-2023"},
                                                        {"20231016", "16-OCT-2023"},
                                                        {"20231017", "17-OCT-2023"},
                                                        {"20231018", "18-OCT-2023"}};
    std::map<std::string, std::string> raw;
    for (const auto& [file, date] : days) {
        // The file names are yyyymmdd strings, so comparing them as text orders them by date.
        const bool beforeBonus = std::string(file) < "20231017", beforeSplit = std::string(file) < "20231016";
        std::string text = "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\n";
        text += std::string("ABC,") + date +
                (beforeBonus ? ",200,210.5,190.1,205.35,1000,30" : ",101,106,99,104,2100,60") + "\r\n";
        // The split from Rs 10 to Rs 2 is a factor of 5: 1000/5=200 and 1005/5=201, while
        // 400*5=2000 for the volume.
        text += std::string("DEF,") + date + (beforeSplit ? ",1000,1010,990,1005,400,0" : ",200,202,198,201,2000,0") +
                "\r\n";
        // XYZ's prices never change. Its rights issue is logged as not adjusted and is left out of
        // the adjustment.
        text += std::string("XYZ,") + date + ",50,51,49,50.5,700,0\r\n";
        raw[file] = text;
        testsupport::WriteFile(data / (std::string(file) + ".txt"), text);
    }
    testsupport::WriteFile(
        data / "corporate-actions-2023-10.json",
        R"({"fetched":"01-11-2023","data":[)"
        R"({"symbol":"ABC","series":"EQ","subject":"Bonus 1:1","exDate":"17-Oct-2023"},)"
        R"({"symbol":"DEF","series":"EQ","subject":"Face Value Split (Sub-Division) - From Rs 10/- Per Share To Rs 2/- Per Share","exDate":"16-Oct-2023"},)"
        R"({"symbol":"XYZ","series":"EQ","subject":"Rights 1:5 @ Premium Rs 390/- Per Share","exDate":"16-Oct-2023"}]})");
    // The ledger file in the temporary folder records each adjustment applied, and the second
    // export relies on that record to skip them.
    auto opened = ledrovo::Ledger::Open((dir / "ledger.db").string());
    ASSERT_TRUE(opened) << opened.error();
    auto& ledger = *opened;
    const auto exportRange = [&](ledrovo::Date from, ledrovo::Date to) {
        // No index file is exported, and adjustHistory is switched on for every export in this
        // test.
        ledrovo::ExportRequest r = Request(ledrovo::Exchange::NSE, data, db, from, to, false);
        r.adjustHistory = true;
        return Run(r, ledger.get()).outcome;
    };

    ASSERT_EQ(exportRange(MakeDate(2023, 10, 16), MakeDate(2023, 10, 18)), ledrovo::ExportOutcome::Done);
    EXPECT_EQ(lines.Text(),
              "Not adjusted XYZ 16-10-2023 (rights): Rights 1:5 @ Premium Rs 390/- Per Share\r\n"
              "Adjusted ABC before 17-10-2023 (x2): Bonus 1:1 (no witness)\r\n"
              "Adjusted DEF before 16-10-2023 (x5): Face Value Split (Sub-Division) - From Rs 10/- Per Share To Rs "
              "2/- Per Share (no witness)\r\n");
    // 16 Oct is before ABC's 17 Oct ex-date, so it is adjusted as well. DEF's 16 Oct is on its own
    // ex-date and stays as given. The count works out as three symbols on three days (9) plus ABC
    // and DEF on 12 and 13 Oct (4), which is 13.
    const Quotes quotes = ReadQuotes(db);
    EXPECT_EQ(quotes.at({"ABC", "2023-10-12"}), (Values{100, 105.25, 95.05, 102.68, 2000, 60}));
    EXPECT_EQ(quotes.at({"ABC", "2023-10-16"}), (Values{100, 105.25, 95.05, 102.68, 2000, 60}));
    EXPECT_EQ(quotes.at({"ABC", "2023-10-17"}), (Values{101, 106, 99, 104, 2100, 60}));
    EXPECT_EQ(quotes.at({"DEF", "2023-10-13"}), (Values{200, 202, 198, 201, 2000, 0}));
    EXPECT_EQ(quotes.at({"DEF", "2023-10-16"}), (Values{200, 202, 198, 201, 2000, 0}));
    EXPECT_EQ(quotes.at({"XYZ", "2023-10-16"}), (Values{50, 51, 49, 50.5, 700, 0}));
    EXPECT_EQ(quotes.size(), 13u);  // the range's three days, and the two before of the adjusted symbols
    for (const auto& [file, text] : raw) EXPECT_EQ(testsupport::ReadFile(data / (file + ".txt")), text) << file;
    // Only the bonus and the split are recorded; the rights issue is not.
    EXPECT_EQ(ledger->Adjustments(ledrovo::Exchange::NSE)->size(), 2u);

    // Exported again, and an earlier day alone: the same quotes, nothing applied twice.
    ASSERT_EQ(exportRange(MakeDate(2023, 10, 16), MakeDate(2023, 10, 18)), ledrovo::ExportOutcome::Done);
    EXPECT_EQ(lines.Text().find("Adjusted "), std::string::npos) << lines.Text();
    // Exporting 12 Oct alone leaves ABC and DEF there at their adjusted values and only adds XYZ's
    // raw quote.
    ASSERT_EQ(exportRange(MakeDate(2023, 10, 12), MakeDate(2023, 10, 12)), ledrovo::ExportOutcome::Done);
    Quotes withEarlier = quotes;
    withEarlier[{"XYZ", "2023-10-12"}] = Values{50, 51, 49, 50.5, 700, 0};
    EXPECT_EQ(ReadQuotes(db), withEarlier);
    EXPECT_EQ(ledger->Adjustments(ledrovo::Exchange::NSE)->size(), 2u);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(data)) left.push_back(e.path().filename().string());
    // The folder holds the five day files and the corporate actions file.
    EXPECT_EQ(left.size(), 6u);  // no adjusted copy stays
}

TEST_F(EndToEnd, NseDaysAndIndexFileReadBackAndASecondExportReplaces) {
    const fs::path data = dir / "NSEFiles";
    fs::create_directories(data);
    NseFile("cm01JAN2016bhav.csv", (data / "20160101.txt").string(), true);
    NseFile("cm23MAR2020bhav.csv", (data / "20200323.txt").string(), false);  // outside the range
    // Index file: SYMBOL,DATE(DDMMYYYY),OPEN,HIGH,LOW,CLOSE,VOLUMN from the exchange's index closes.
    {
        // The file is opened in binary mode so the "\r\n" line ends are written as given.
        std::ofstream o(data / "index.csv", std::ios::binary);
        o << "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN\r\n";
        int rows = 0;
        for (const auto& line : Lines(fs::path(LEDROVO_REALDATA_DIR) / "nse_index" / "ind_close_all_01092026.csv")) {
            const auto f = Split(line);
            if (f[0] == "Index Name") continue;
            std::string alias;
            // The alias is the index name in upper case with its spaces removed; a name such as
            // "Nifty 50" would become "NIFTY50".
            for (char c : f[0])
                if (c != ' ') alias += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // A date such as 01-09-2026 becomes 01092026.
            const std::string date = f[1].substr(0, 2) + f[1].substr(3, 2) + f[1].substr(6, 4);
            o << alias << ',' << date << ',' << f[2] << ',' << f[3] << ',' << f[4] << ',' << f[5] << ',' << f[8]
              << "\r\n";
            // A row with a '-' is still written to the index file, but nothing is expected for it.
            if (f[2] == "-" || f[3] == "-" || f[4] == "-" || f[8] == "-") continue;  // not a quote: passed over
            const std::vector<std::string> prices{f[2], f[3], f[4], f[5], f[8]};
            Expect(alias, "2026-09-01", prices, 0, 0);
            ++rows;
        }
        ASSERT_GT(rows, 100);
    }
    // The range takes in 1 Jan 2016 and leaves out the 2020 day file. The 2026 index rows are
    // expected all the same, so the index file is exported whatever the range.
    const ledrovo::Date from = ledrovo::MakeDate(2015, 12, 31), to = ledrovo::MakeDate(2016, 1, 2);
    ASSERT_EQ(Export(ledrovo::Exchange::NSE, data, db, from, to), ledrovo::ExportOutcome::Done);
    // The server instance started for the export has been ended.
    EXPECT_TRUE(Servers().empty());
    const Quotes first = ReadQuotes(db);
    EXPECT_EQ(first, expected);
    const Values nifty = first.at({"NIFTY50", "2026-09-01"});
    EXPECT_EQ(nifty, (Values{24077.55, 24143.15, 23952.55, 24055.8, 334207690, 0}));
    EXPECT_EQ(first.at({"20MICRONS", "2016-01-01"}), (Values{36, 36.3, 34.6, 35.2, 73518, 0}));

    // A second export of the same range gives back identical quotes, with no duplicated rows.
    ASSERT_EQ(Export(ledrovo::Exchange::NSE, data, db, from, to), ledrovo::ExportOutcome::Done);
    EXPECT_EQ(ReadQuotes(db), first);
}

TEST_F(EndToEnd, BseDaysWithFullNamesAndFnOWithOpenInterest) {
    const fs::path bse = dir / "BSEFiles";
    fs::create_directories(bse);
    const std::pair<const char*, const char*> days[] = {{"EQ080719.CSV", "08-Jul-2019"},
                                                        {"EQ100719.CSV", "10-Jul-2019"}};
    std::string someName, someCode;
    for (const auto& [file, date] : days) {
        // The first two characters of the date give the day, so 08-Jul-2019 becomes 2019-07-08.
        const std::string iso = std::string("2019-07-") + date[0] + date[1];
        // atoi reads only the leading digits, so "08-Jul-2019" gives 8.
        const ledrovo::Date d = ledrovo::MakeDate(2019, 7, std::atoi(date));
        // The day file is named eq plus ddmmyy, for example eq080719.csv.
        const fs::path dayFile = bse / ("eq" + ledrovo::FormatDate(d, "ddmmyy") + ".csv");
        fs::copy_file(fs::path(LEDROVO_REALDATA_DIR) / "bse_eq" / file, dayFile);
        ASSERT_TRUE(
            ledrovo::ConvertBseDayFile(dayFile.string(), ledrovo::ImportFilePath(bse.string(), d), d, choices).ok());
        for (const auto& line : Lines(fs::path(LEDROVO_REALDATA_DIR) / "bse_eq" / file)) {
            const auto f = Split(line);
            // Header rows and scrip codes of 600000 or above are skipped.
            if (f[0] == "SC_CODE" || std::atoi(f[0].c_str()) >= 600000) continue;
            // Names keep their padding in the file, and the import keeps it in the ticker.
            const std::vector<std::string> prices{f[4], f[5], f[6], f[7], f[11]};
            Expect(f[1], iso, prices, 0, 0);
            // The last name and code read are kept, to check the full name the database stores.
            someName = f[1], someCode = f[0];
        }
    }
    ASSERT_EQ(
        Export(ledrovo::Exchange::BSE, bse, db, ledrovo::MakeDate(2019, 7, 8), ledrovo::MakeDate(2019, 7, 10), false),
        ledrovo::ExportOutcome::Done);
    EXPECT_EQ(ReadQuotes(db), expected);
    // The database's full name for a ticker holds the scrip code.
    EXPECT_EQ(FullName(db, someName), someCode);
    EXPECT_EQ(ReadQuotes(db).at({"ABB LTD.    ", "2019-07-08"}),
              (Values{1543.00, 1558.60, 1457.65, 1484.85, 14648, 0}));
    // Only the padded ticker exists in the database; the trimmed name is absent.
    EXPECT_EQ(ReadQuotes(db).count({"ABB LTD.", "2019-07-08"}), 0u);

    // F&O: contract tickers, dd-Mmm-yyyy dates, volume in units and open interest.
    const fs::path fo = dir / "F&OFiles";
    fs::create_directories(fo);
    const ledrovo::Date foDay = ledrovo::MakeDate(2020, 3, 23);
    fs::copy_file(fs::path(LEDROVO_SOURCE_DIR) / "tests/e2e/data/fo23MAR2020bhav.csv", fo / "fo23MAR2020bhav.csv");
    // The real lot file goes where LotFilePath puts it inside the F&O folder, and that is where
    // the converter looks it up.
    fs::copy_file(fs::path(LEDROVO_REALDATA_DIR) / "fo_mktlots/fo_mktlots.csv", ledrovo::LotFilePath(fo.string()));
    // Options are converted too, which adds the traded option to the five futures.
    choices.optionData = true;
    ASSERT_TRUE(ledrovo::ConvertFoDayFile((fo / "fo23MAR2020bhav.csv").string(), foDay, fo.string(), choices).ok());
    // The F&O quotes go into a database folder of their own, so the BSE quotes cannot mix with
    // them.
    const std::string foDb = (dir / "fodb").string();
    fs::create_directories(foDb);
    ASSERT_EQ(Export(ledrovo::Exchange::FO, fo, foDb, foDay, foDay, false), ledrovo::ExportOutcome::Done);
    const Quotes foQuotes = ReadQuotes(foDb);
    // Three NIFTY and two SBIN futures, one traded option; lots 75 and 3000 from the real lot file.
    ASSERT_EQ(foQuotes.size(), 6u);
    EXPECT_EQ(foQuotes.at({"NIFTY-I", "2020-03-23"}), (Values{7945, 8080, 7583.6, 7636.1, 18775050, 12480150}));
    EXPECT_EQ(foQuotes.at({"SBIN-II", "2020-03-23"}), (Values{199, 202, 189, 192.3, 4680000, 6039000}));
    EXPECT_EQ(foQuotes.at({"NIFTY-I-CE-7500", "2020-03-23"}), (Values{560, 790, 390.5, 512.3, 2259600, 652275}));
}

}  // namespace
