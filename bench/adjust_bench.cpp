// One bonus applied to ten years of kept history: about 2,500 import files of 2,000 rows each, the
// symbol's quotes before its ex-date gathered, adjusted and written as one import file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "adjust/HistoryAdjuster.h"
#include "base/Dates.h"

namespace {
namespace fs = std::filesystem;
// kDays is the number of weekday files the benchmark is meant to cover and kRows the rows in each;
// the constructor writes kDays + 5 files, so the newest few lie after the ex-date.
constexpr int kDays = 2500, kRows = 2000;

// The kept files of a data folder, made once: weekdays back from the ex-date.
struct KeptHistory {
    fs::path folder = fs::temp_directory_path() / "ledrovo-adjust-bench";
    ledrovo::Date exDate = ledrovo::MakeDate(2026, 12, 11);

    KeptHistory() {
        fs::remove_all(folder);
        fs::create_directories(folder);
        ledrovo::Date day = exDate + std::chrono::days{5};
        // The decrement runs on continue as well, so a Saturday or Sunday moves day back without
        // being counted; made counts only files actually written, and the walk starts five
        // calendar days after the ex-date.
        for (int made = 0; made < kDays + 5; day -= std::chrono::days{1}) {
            const std::chrono::weekday wd{day};
            if (wd == std::chrono::Saturday || wd == std::chrono::Sunday) continue;
            const std::string date = ledrovo::FormatDate(day, "dd-mmm-yyyy", true);
            std::string text = std::string(ledrovo::kNseImportHeader) + "\r\n";
            char row[128];
            for (int i = 0; i < kRows; ++i) {
                // Row i carries fixed prices and a count derived from i; for i = 1234:
                // "SYM1234,<date>,1334.35,1339.50,1329.10,1335.25,9638,0", which fits easily in
                // the 128-byte buffer.
                std::snprintf(row, sizeof row, "SYM%04d,%s,%d.35,%d.50,%d.10,%d.25,%d,0\r\n", i, date.c_str(), 100 + i,
                              105 + i, 95 + i, 101 + i, 1000 + i * 7);
                text += row;
            }
            // Each file is named by its date as yyyymmdd.txt.
            std::ofstream(folder / (ledrovo::FormatDate(day, "yyyymmdd") + ".txt"), std::ios::binary) << text;
            ++made;
        }
    }
    ~KeptHistory() { fs::remove_all(folder); }
};

void ApplyOneActionToTenYears(benchmark::State& state) {
    // Static, so the folder is built once on the first call, outside the timed loop, and removed
    // when the program exits.
    static const KeptHistory kept;
    ledrovo::PriceFactors factors;
    // One factor of 2 for one symbol at the ex-date.
    factors.Add("SYM1234", kept.exDate, 2);
    const std::map<std::string, ledrovo::Date> exDates{{"SYM1234", kept.exDate}};
    const std::string out = (kept.folder.parent_path() / "ledrovo-adjust-bench.txt").string();
    long rows = 0;
    for (auto _ : state) {
        const auto r = ledrovo::WriteAdjustedHistory(kept.folder.string(), exDates, factors, out);
        // A failed write marks the benchmark as errored and stops further iterations.
        if (!r) {
            state.SkipWithError(r.error().c_str());
            break;
        }
        rows = r->rows;
    }
    state.counters["rows"] = static_cast<double>(rows);
    fs::remove(out);
}
// Fixed at three iterations because each pass reads every kept file.
BENCHMARK(ApplyOneActionToTenYears)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

BENCHMARK_MAIN();
