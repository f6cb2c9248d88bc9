// Each converter against a plain pass that reads, splits and writes the same bytes. Output goes to a
// sink that only counts, so the figures show the converters' own work. The *Memory benchmarks feed
// files with more and more rows and report the peak heap the conversion used.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "convert/BseConverter.h"
#include "convert/ConvertIO.h"
#include "convert/FoConverter.h"
#include "convert/NseConverter.h"

// Heap accounting for the memory benchmarks.
namespace {
// g_live is the usable size of every block handed out by operator new and not yet freed; g_peak is
// the highest g_live reached since RunMemory last reset it.
std::atomic<long long> g_live{0}, g_peak{0};
void Track(void* p) {
    if (!p) return;
    const long long now = g_live += static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load();
    // The peak only rises: when compare_exchange_weak fails it reloads peak with the stored value,
    // and the loop retries until now is stored or another thread has stored a value at least as
    // high.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}
}  // namespace

// Replaces the global operator new for the whole binary, so the converters' allocations are
// counted too; a zero-byte request asks malloc for one byte so that a distinct non-null pointer is
// returned.
void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    Track(p);
    return p;
}
// operator new above allocates with malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    if (!p) return;
    // Subtracts the same malloc_usable_size that Track added, so an allocation and its release
    // leave g_live where it was.
    g_live -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
#pragma GCC diagnostic pop
void operator delete(void* p, std::size_t) noexcept {
    // The sized form forwards here so that both forms of delete subtract.
    operator delete(p);
}

namespace {
using namespace ledrovo;

// The stream buffer has no put area, so every character written reaches overflow or xsputn, which
// count the bytes and discard them.
class CountingSink : public std::streambuf {
public:
    std::size_t bytes = 0;

protected:
    int_type overflow(int_type c) override {
        ++bytes;
        // not_eof keeps a write of the EOF value from being reported to the stream as a failure.
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        bytes += static_cast<std::size_t>(n);
        return n;
    }
};

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "missing %s\n", p.c_str());
        // A missing data file ends the whole process rather than letting a benchmark time empty
        // input.
        std::exit(1);
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::filesystem::path Real(const char* rel) {
    return std::filesystem::path(LEDROVO_REALDATA_DIR) / rel;
}

// The baseline: every line read, split at "," and written again with CR LF.
void PlainPass(std::istream& in, std::ostream& out) {
    // line and joined are reused across lines so that the loop does not allocate anew each time; f
    // holds views into line, valid only until the next ReadLine.
    std::string line, joined;
    std::vector<std::string_view> f;
    while (ReadLine(in, line)) {
        SplitView(line, ',', f);
        joined.clear();
        for (size_t i = 0; i < f.size(); ++i) {
            if (i) joined += ',';
            joined.append(f[i]);
        }
        WriteRecord(out, joined);
    }
}

// An open-interest file in the exchange's layout for every symbol of an NSE day file.
std::string OpenInterestFor(const std::string& day) {
    // Every line of day, header included, becomes one "20," row numbered from 1; a line
    // "ABC,EQ,..." read first gives "20,1,ABC,EQ,1000,7,50.00".
    std::string oi = "Security Wise Delivery Position\r\n10,MTO,05072024,1,1\r\nTrade Date <05-JUL-2024>\r\n";
    std::istringstream in(day);
    std::string line;
    int n = 0;
    while (ReadLine(in, line)) {
        // A line without a comma gives npos, and substr then takes the whole line as the symbol.
        const auto comma = line.find(',');
        ++n;
        oi += "20," + std::to_string(n) + "," + line.substr(0, comma) + ",EQ,1000," + std::to_string(n * 7) +
              ",50.00\r\n";
    }
    return oi;
}

// A generated F&O day file in the exchange's order (index futures, stock futures, index options,
// stock options) with at least minLines lines, and its lot file.
struct FoData {
    std::string day, lots;
};
FoData GenerateFo(std::size_t minLines) {
    const char* expiries[] = {"25-Jan-2017", "23-Feb-2017", "30-Mar-2017", "29-Jun-2017"};
    FoData d;
    d.day =
        "INSTRUMENT,SYMBOL,EXPIRY_DT,STRIKE_PR,OPTION_TYP,OPEN,HIGH,LOW,CLOSE,SETTLE_PR,CONTRACTS,VAL_INLAKH,"
        "OPEN_INT,CHG_IN_OI,TIMESTAMP,\n";
    d.lots =
        "UNDERLYING,SYMBOL,JAN-17,FEB-17,MAR-17,APR-17,JUN-17,SEP-17,DEC-17,JUN-18,DEC-18,JUN-19,DEC-19,JUN-20,"
        "DEC-20,JUN-21,DEC-21\n";
    const int symbols = 200;
    for (int s = 0; s < symbols; ++s)
        d.lots += "COMPANY " + std::to_string(s) + ",SYM" + std::to_string(s) + ",500,500,500,,,,,,,,,,,,\n";
    // Starts at 1 to count the header line.
    std::size_t lines = 1;
    // 200 symbols times 3 expiries make 600 future lines, the first 10 symbols as index futures,
    // so lines is 601 afterwards.
    for (int s = 0; s < symbols; ++s)
        for (int e = 0; e < 3; ++e, ++lines)
            d.day += std::string(s < 10 ? "FUTIDX" : "FUTSTK") + ",SYM" + std::to_string(s) + "," + expiries[e] +
                     ",0,XX,1047,1070.8,1045.1,1066.75,1066.75,7926,41867.97,21684500,-1102000,24-JAN-2017,\n";
    // Each strike adds 200 symbols × 4 expiries × 2 types = 1,600 lines; for minLines 100,000:
    // (100,000 − 601) / 1,600 = 62, plus 1 gives 63 strikes, so 100,800 option lines and 101,401
    // lines in all.
    const int strikesPerExpiry = static_cast<int>((minLines - lines) / (symbols * 4 * 2)) + 1;
    for (int s = 0; s < symbols; ++s)
        for (int e = 0; e < 4; ++e)
            for (int k = 0; k < strikesPerExpiry; ++k)
                for (const char* type : {"CE", "PE"}) {
                    // Every third strike (k = 2, 5, 8, ...) is written untraded: zero prices and
                    // counts with only the settle price of 12.5.
                    const bool untraded = (k % 3) == 2;
                    d.day +=
                        std::string(s < 10 ? "OPTIDX" : "OPTSTK") + ",SYM" + std::to_string(s) + "," + expiries[e] +
                        "," + std::to_string(1000 + 20 * k) + "," + type +
                        (untraded ? ",0,0,0,0,12.5,0,0,0,0" : ",11.5,17.9,9.25,16.4,16.4,2944,15828.52,920500,-26000") +
                        ",24-JAN-2017,\n";
                    ++lines;
                }
    return d;
}

ConvertOptions Options() {
    ConvertOptions c;
    c.filterAll = true;  // every row written: the most work
    c.createMetastock = true;
    c.optionData = true;
    return c;
}

void Report(benchmark::State& state, std::size_t bytes, const CountingSink& sink) {
    // Throughput is counted on the input bytes; the sink accumulates over every iteration, so
    // out_bytes is divided by the iteration count.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["out_bytes"] = static_cast<double>(sink.bytes) / static_cast<double>(state.iterations());
}

void RunPlain(benchmark::State& state, const std::string& data) {
    CountingSink sink;
    std::ostream out(&sink);
    for (auto _ : state) {
        // A new stream per iteration copies data each time; the plain pass and the converters pay
        // that copy alike.
        std::istringstream in(data);
        PlainPass(in, out);
    }
    Report(state, data.size(), sink);
}

// ---- NSE
const std::string& NseDay() {
    // Read once, on the first call, and shared by every NSE benchmark.
    static const std::string s = ReadAll(Real("nse_cm_legacy/cm05JUL2024bhav.csv"));
    return s;
}
void BM_Plain_NseReal(benchmark::State& state) {
    RunPlain(state, NseDay());
}
void BM_ConvertNse_NseReal(benchmark::State& state) {
    // The open-interest text is built once, outside the timed loop.
    const std::string oiText = OpenInterestFor(NseDay());
    const auto options = Options();
    CountingSink sink;
    std::ostream out(&sink);
    for (auto _ : state) {
        std::istringstream in(NseDay()), oi(oiText);
        // A failed conversion marks the run as errored but the loop goes on.
        if (!ConvertNseStream(in, &oi, out, &out, options)) state.SkipWithError("conversion failed");
    }
    Report(state, NseDay().size(), sink);
}
BENCHMARK(BM_Plain_NseReal);
BENCHMARK(BM_ConvertNse_NseReal);

// ---- BSE
const std::string& BseDay() {
    static const std::string s = ReadAll(Real("bse_eq/EQ080719.CSV"));
    return s;
}
void BM_Plain_BseReal(benchmark::State& state) {
    RunPlain(state, BseDay());
}
void BM_ConvertBse_BseReal(benchmark::State& state) {
    const auto options = Options();
    CountingSink sink;
    std::ostream out(&sink);
    for (auto _ : state) {
        std::istringstream in(BseDay());
        if (!ConvertBseStream(in, MakeDate(2019, 7, 8), out, &out, options)) state.SkipWithError("conversion failed");
    }
    Report(state, BseDay().size(), sink);
}
BENCHMARK(BM_Plain_BseReal);
BENCHMARK(BM_ConvertBse_BseReal);

// ---- F&O
MarketLots LoadLots(const std::string& text) {
    MarketLots lots;
    std::istringstream in(text);
    // Lots that fail to load end the process.
    if (!lots.Load(in)) std::exit(1);
    return lots;
}
const std::string& FoFixture() {
    static const std::string s =
        ReadAll(std::filesystem::path(LEDROVO_SOURCE_DIR) / "tests/data/convert/fo24JAN2017bhav.csv");
    return s;
}
const FoData& FoGenerated() {
    // Generated once; with 100,000 requested it holds 101,401 lines, as traced in GenerateFo.
    static const FoData d = GenerateFo(100000);
    return d;
}
void RunFo(benchmark::State& state, const std::string& day, const MarketLots& lots) {
    const auto options = Options();
    CountingSink sink;
    std::ostream out(&sink);
    for (auto _ : state) {
        std::istringstream in(day);
        const auto r = ConvertFoStream(in, MakeDate(2017, 1, 24), lots, out, &out, options);
        if (!r) state.SkipWithError(r.error().c_str());
    }
    Report(state, day.size(), sink);
}
void BM_Plain_FoRealLayout(benchmark::State& state) {
    RunPlain(state, FoFixture());
}
void BM_ConvertFo_FoRealLayout(benchmark::State& state) {
    RunFo(state, FoFixture(), LoadLots(ReadAll(Real("fo_mktlots/fo_mktlots.csv"))));
}
void BM_Plain_FoGenerated(benchmark::State& state) {
    // Counts newlines, so the header line is included.
    state.counters["lines"] = static_cast<double>(std::count(FoGenerated().day.begin(), FoGenerated().day.end(), '\n'));
    RunPlain(state, FoGenerated().day);
}
void BM_ConvertFo_FoGenerated(benchmark::State& state) {
    RunFo(state, FoGenerated().day, LoadLots(FoGenerated().lots));
}
void BM_LoadMarketLots_Real(benchmark::State& state) {
    const std::string text = ReadAll(Real("fo_mktlots/fo_mktlots.csv"));
    // DoNotOptimize keeps the loaded lots from being discarded as unused.
    for (auto _ : state) benchmark::DoNotOptimize(LoadLots(text));
}
BENCHMARK(BM_Plain_FoRealLayout);
BENCHMARK(BM_ConvertFo_FoRealLayout);
BENCHMARK(BM_Plain_FoGenerated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertFo_FoGenerated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMarketLots_Real);

// ---- Memory against the number of rows: the day file repeated range(0) times, read from disk.
std::string Repeated(const std::string& file, int times) {
    // The header is kept once and only the body repeated; a file with no newline gives an empty
    // header and repeats the whole text.
    const auto firstNl = file.find('\n');
    std::string out = file.substr(0, firstNl + 1);
    const std::string body = file.substr(firstNl + 1);
    for (int i = 0; i < times; ++i) out += body;
    return out;
}
template <typename Convert>
void RunMemory(benchmark::State& state, const std::string& data, Convert convert) {
    // The process id in the name keeps concurrent runs from writing the same file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("ledrovo-bench-" + std::to_string(::getpid()) + ".csv")).string();
    { std::ofstream(path, std::ios::binary) << data; }
    CountingSink sink;
    std::ostream out(&sink);
    long long peak = 0;
    for (auto _ : state) {
        // The stream is opened before base is read, so its own buffer is not charged to the
        // conversion.
        std::ifstream in(path, std::ios::binary);
        const long long base = g_live.load();
        // Resetting the peak to the current level makes g_peak − base the heap growth during this
        // conversion alone.
        g_peak = base;
        convert(in, out);
        // The largest growth over all iterations is the one reported.
        peak = std::max(peak, g_peak.load() - base);
    }
    std::filesystem::remove(path);
    state.counters["rows"] = static_cast<double>(std::count(data.begin(), data.end(), '\n'));
    state.counters["peak_heap_bytes"] = static_cast<double>(peak);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
void BM_ConvertNse_Memory(benchmark::State& state) {
    const auto options = Options();
    RunMemory(state, Repeated(NseDay(), static_cast<int>(state.range(0))), [&](std::istream& in, std::ostream& out) {
        // No open-interest stream is given; a failure exits because the lambda has no state to
        // mark it.
        if (!ConvertNseStream(in, nullptr, out, &out, options)) std::exit(1);
    });
}
void BM_ConvertBse_Memory(benchmark::State& state) {
    const auto options = Options();
    RunMemory(state, Repeated(BseDay(), static_cast<int>(state.range(0))), [&](std::istream& in, std::ostream& out) {
        if (!ConvertBseStream(in, MakeDate(2019, 7, 8), out, &out, options)) std::exit(1);
    });
}
// Each file is fed with its body repeated 1, 8 and 64 times.
BENCHMARK(BM_ConvertNse_Memory)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertBse_Memory)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
