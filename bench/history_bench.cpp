// Measured (Release, 2 cores shared with other machines' work, 300,000-row day, the least of five interleaved
// repetitions, times per day): rename through ten years 0.09 s (target 0.5 s: met). Converting the day 52.0 ms; with
// the witness 59.6 ms (+15%, target 5%: NOT met); the witness alone (JudgeADay/1 less JudgeADay/0) 8.0 ms (+15%);
// with the rows handed over and judged without the witness about as much as with it (the two spread by more than
// the witness costs). Converting and keeping the closes in the ledger 0.36-0.47 s (1.0-1.3 s while the ledger kept a
// row per close). What is left is copying each row's texts as they are read (about 33 ns a row) and comparing them
// with the session before's (about 27 ns, its few bytes compared in place): 5% would leave 9 ns a row for both.
// Single runs of this bench on a shared machine spread by up to a half; the repetitions are what makes its figures
// comparable.
// What keeping the history costs. A rename carried through ten years of kept files: about 2,500
// import files of 2,000 rows each, the old symbol's quotes gathered under the new one and adjusted.
// The witness pass: a real NSE day file converted as a run converts it, alone, with its rows handed
// over and judged against the closes kept of the session before, and with the day's closes kept in
// the ledger as well.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "adjust/DayHistory.h"
#include "adjust/HistoryAdjuster.h"
#include "base/Dates.h"
#include "base/TempFile.h"
#include "convert/NseConverter.h"
#include "ledger/Ledger.h"

namespace {
namespace fs = std::filesystem;
using namespace ledrovo;

// ---- A rename carried through ten years -----------------------------------------------------

constexpr int kDays = 2500, kRows = 2000;

// The kept files of a data folder, made once: weekdays back from the change.
struct KeptHistory {
    fs::path folder = fs::temp_directory_path() / "ledrovo-history-bench";
    Date change = MakeDate(2026, 12, 11);

    KeptHistory() {
        fs::remove_all(folder);
        fs::create_directories(folder);
        Date day = change - std::chrono::days{1};
        for (int made = 0; made < kDays; day -= std::chrono::days{1}) {
            const std::chrono::weekday wd{day};
            if (wd == std::chrono::Saturday || wd == std::chrono::Sunday) continue;
            const std::string date = FormatDate(day, "dd-mmm-yyyy", true);
            std::string text = std::string(kNseImportHeader) + "\r\n";
            char row[128];
            for (int i = 0; i < kRows; ++i) {
                std::snprintf(row, sizeof row, "SYM%04d,%s,%d.35,%d.50,%d.10,%d.25,%d,0\r\n", i, date.c_str(), 100 + i,
                              105 + i, 95 + i, 101 + i, 1000 + i * 7);
                text += row;
            }
            std::ofstream(folder / (FormatDate(day, "yyyymmdd") + ".txt"), std::ios::binary) << text;
            ++made;
        }
    }
    ~KeptHistory() { fs::remove_all(folder); }
};

void CarryOneRenamedSymbolThroughTenYears(benchmark::State& state) {
    static const KeptHistory kept;
    // A later split of the new name adjusts every quote carried.
    PriceFactors factors;
    factors.Add("NEWSYM", kept.change + std::chrono::days{30}, 2);
    const std::vector<HistoryPart> parts = {{"SYM1234", kept.change, "NEWSYM", {"SYM1234", "NEWSYM"}, false}};
    const std::string out = (kept.folder.parent_path() / "ledrovo-history-bench.txt").string();
    long rows = 0;
    for (auto _ : state) {
        const auto r = WriteHistoryParts(kept.folder.string(), parts, factors, NseImportLayout(), out);
        if (!r) {
            state.SkipWithError(r.error().c_str());
            break;
        }
        rows = r->rows;
    }
    state.counters["rows"] = static_cast<double>(rows);
    fs::remove(out);
}
BENCHMARK(CarryOneRenamedSymbolThroughTenYears)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- The witness pass -----------------------------------------------------------------------

const Date kBefore = MakeDate(2020, 3, 20), kDay = MakeDate(2020, 3, 23);
constexpr size_t kDayRows = 300000;

// A large day file dated d, made of the rows of the real NSE file of 23 March 2020 repeated under
// new symbols until it holds kDayRows rows. next: every previous close is the close of the file
// before as the exchange writes it, but one row in a thousand whose previous close is half of it (a
// split no list announces, for the witness to judge).
std::string DayText(Date d, bool next) {
    std::ifstream in(fs::path(LEDROVO_REALDATA_DIR) / "nse_cm_legacy/cm23MAR2020bhav.csv", std::ios::binary);
    std::string header, line;
    std::getline(in, header);
    std::vector<std::vector<std::string>> rows;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f;
        std::stringstream cells(line);
        for (std::string c; std::getline(cells, c, ',');) f.push_back(c);
        if (f.size() > 12) rows.push_back(std::move(f));
    }
    std::vector<std::vector<std::string>> day;
    for (size_t n = 0; n < kDayRows; ++n) {
        day.push_back(rows[n % rows.size()]);
        if (const size_t copy = n / rows.size(); copy > 0) day.back()[0] += "Z" + std::to_string(copy);
    }
    // By symbol and series, as the exchange writes its files.
    std::sort(day.begin(), day.end(),
              [](const auto& a, const auto& b) { return std::tie(a[0], a[1]) < std::tie(b[0], b[1]); });
    const std::string stamp = FormatDate(d, "dd-mmm-yyyy", true);
    std::string text = header + "\n";
    char price[32];
    for (size_t n = 0; n < kDayRows; ++n) {
        std::vector<std::string>& f = day[n];
        f[10] = stamp;
        if (next) {
            f[7] = f[5];
            if (n % 1000 == 999) {
                std::snprintf(price, sizeof price, "%.2f", std::stod(f[5]) / 2);
                f[7] = price;
            }
        }
        for (const auto& c : f) text += c + ",";
        text += "\n";
    }
    return text;
}

// A data folder and a ledger holding the closes of the session before the day; the history of a run
// with adjusted history (the witness) or without it.
struct WitnessBench {
    WitnessBench(bool witness, const char* name) : witness(witness), folder(fs::temp_directory_path() / name) {
        Make();
    }
    bool witness;
    fs::path folder;
    std::string dayFile;
    std::string dayText = DayText(kDay, true);
    std::unique_ptr<Ledger> ledger;
    RunEvents events;
    std::optional<DayHistory> history;

    void Make() {
        dayFile = (folder / "20200323.csv").string();
        fs::remove_all(folder);
        fs::create_directories(folder);
        ledger = std::move(*Ledger::Open((folder / "ledger.db").string()));
        history.emplace(DayHistory::Setup{Exchange::NSE, folder.string(), witness, true}, *ledger, events,
                        [](Date) { return std::optional<Date>(kBefore); });
        const std::string before = (folder / "20200320.csv").string();
        std::ofstream(before, std::ios::binary) << DayText(kBefore, false);
        history->Begin(kBefore);
        (void)ConvertNseDayFile(before, kBefore, false, {}, &*history);
        history->Converted();
    }
    ~WitnessBench() {
        history.reset();
        ledger.reset();
        fs::remove_all(folder);
    }
    void PutDayFile(benchmark::State& state) {
        state.PauseTiming();
        std::ofstream(dayFile, std::ios::binary) << dayText;
        state.ResumeTiming();
    }
};

WitnessBench& WithWitness() {
    static WitnessBench b(true, "ledrovo-witness-bench-on");
    return b;
}
WitnessBench& WithoutWitness() {
    static WitnessBench b(false, "ledrovo-witness-bench-off");
    return b;
}

// A day converted as a run converts it: the day file into the import file, written whole.
void ConvertADay(benchmark::State& state) {
    WitnessBench& b = WithoutWitness();
    for (auto _ : state) {
        b.PutDayFile(state);
        if (!ConvertNseDayFile(b.dayFile, kDay, false, {})) state.SkipWithError("not converted");
    }
}

// The day converted with its rows handed over and judged, again and again; the verdicts of the last.
void ConvertAndJudge(benchmark::State& state, WitnessBench& b) {
    size_t verdicts = 0;
    for (auto _ : state) {
        b.PutDayFile(state);
        b.history->Begin(kDay);
        if (!ConvertNseDayFile(b.dayFile, kDay, false, {}, &*b.history)) state.SkipWithError("not converted");
        const auto judged = b.history->JudgeRows();
        if (!judged) {
            state.SkipWithError(judged.error().c_str());
            break;
        }
        verdicts = judged->record.verdicts.size();
    }
    state.counters["verdicts"] = static_cast<double>(verdicts);
}

// The same with every row handed over and kept in memory, and the renames of the list asked: what a
// run does without adjusted history.
void ConvertADayHandingTheRowsOver(benchmark::State& state) {
    ConvertAndJudge(state, WithoutWitness());
}

// And the witness: each row's previous close compared with the close kept of the session before, and
// what differs judged with the month's actions.
void ConvertADayWithTheWitness(benchmark::State& state) {
    ConvertAndJudge(state, WithWitness());
}

// And the day's closes kept in the ledger file, in one transaction (its own folder: the closes it
// keeps are the day's, which would leave the others no session before to compare with).
void ConvertADayAndKeepItsCloses(benchmark::State& state) {
    static WitnessBench b(true, "ledrovo-witness-bench-kept");
    for (auto _ : state) {
        b.PutDayFile(state);
        b.history->Begin(kDay);
        if (!ConvertNseDayFile(b.dayFile, kDay, false, {}, &*b.history)) state.SkipWithError("not converted");
        b.history->Converted();
    }
}

// The judging alone, of a day's rows handed over once: with the witness and without it.
void JudgeADay(benchmark::State& state) {
    WitnessBench& b = state.range(0) ? WithWitness() : WithoutWitness();
    std::ofstream(b.dayFile, std::ios::binary) << b.dayText;
    b.history->Begin(kDay);
    if (!ConvertNseDayFile(b.dayFile, kDay, false, {}, &*b.history)) state.SkipWithError("not converted");
    for (auto _ : state)
        if (!b.history->JudgeRows()) state.SkipWithError("not judged");
}

BENCHMARK(JudgeADay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(ConvertADay)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(ConvertADayHandingTheRowsOver)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(ConvertADayWithTheWitness)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(ConvertADayAndKeepItsCloses)->Unit(benchmark::kMillisecond)->MinTime(3);

// The console's lines, and each benchmark's time per iteration in seconds for the targets: the least
// of its repetitions, the one the machine's other work disturbed least.
class Collecting : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations == 0 || r.run_type != Run::RT_Iteration) continue;
            const double t = r.real_accumulated_time / static_cast<double>(r.iterations);
            const auto [at, added] = seconds.emplace(r.benchmark_name(), t);
            if (!added) at->second = std::min(at->second, t);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Five repetitions of each, interleaved, so that a spell of the machine's other work touches
    // every benchmark alike; flags given after these take their place.
    std::vector<char*> args = {argv[0]};
    std::string repetitions = "--benchmark_repetitions=5", interleaved = "--benchmark_enable_random_interleaving=true";
    args.push_back(repetitions.data());
    args.push_back(interleaved.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Collecting reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto& s = reporter.seconds;
    const auto at = [&s](const std::string& prefix) -> std::optional<double> {
        for (const auto& [name, t] : s)
            if (name.rfind(prefix, 0) == 0) return t;
        return std::nullopt;
    };
    if (const auto carried = at("CarryOneRenamedSymbolThroughTenYears"))
        std::printf("Renamed symbol through ten years: %.3f s (target <= 0.5 s): %s\n", *carried,
                    *carried <= 0.5 ? "met" : "NOT met");
    const auto plain = at("ConvertADay/"), handed = at("ConvertADayHandingTheRowsOver"),
               witnessed = at("ConvertADayWithTheWitness");
    if (plain && witnessed) {
        const double added = (*witnessed - *plain) / *plain * 100;
        std::printf("Witness pass on %zu rows: %.1f ms plain, %.1f ms with the witness, +%.1f%% (target <= 5%%): %s\n",
                    kDayRows, *plain * 1e3, *witnessed * 1e3, added, added <= 5 ? "met" : "NOT met");
        if (handed)
            std::printf("  of which rows handed over and kept without the witness: +%.1f%%\n",
                        (*handed - *plain) / *plain * 100);
    }
    if (const auto off = at("JudgeADay/0"), on = at("JudgeADay/1"); plain && off && on) {
        const double added = (*on - *off) / *plain * 100;
        std::printf(
            "The witness alone (judging with it less judging without it): %.1f ms, +%.1f%% of converting "
            "(target <= 5%%): %s\n",
            (*on - *off) * 1e3, added, added <= 5 ? "met" : "NOT met");
    }
    return 0;
}
