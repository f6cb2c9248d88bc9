/*
 * Shared pieces of the converters: reading lines without their CR, numbers and day-month-year
 * dates as the exchange files write them, and whole numbers without separators. AtomicOutput
 * writes to a claimed temporary file beside its target and renames it over the target only in
 * Commit. ConvertDayFile runs one conversion through these, commits the import file and then the
 * Metastock file, and only then deletes the day file.
 */
#include "convert/ConvertIO.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/TempFile.h"
#include "base/Text.h"
#include "platform/System.h"

namespace ledrovo {

bool ReadLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    // Only one CR is removed, so a CR LF ending reads like an LF ending.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool EndsWithLineBreak(std::istream& in) {
    // Flags are cleared first because an earlier read to the end leaves eof set, which makes seekg
    // fail. An empty stream cannot seek to -1, so it gives false.
    in.clear();
    char last = 0;
    const bool ended = static_cast<bool>(in.seekg(-1, std::ios::end)) && in.get(last) && last == '\n';
    in.clear();
    in.seekg(0);
    return ended;
}

std::optional<double> ParseNumber(std::string_view text) {
    return ParseDecimal(TrimView(text));
}

namespace {
std::optional<int> ParseMonth(std::string_view text) {
    // The exchange files write three letters.
    if (text.size() == 3 && std::isalpha(static_cast<unsigned char>(text[0]))) return MonthFromName(text);
    // Three characters starting with a letter are read as a month name; otherwise one or two
    // digits are allowed, so "123" fails.
    return text.size() <= 2 ? ParseDigits(text) : std::nullopt;
}
}  // namespace

std::optional<Date> ParseDayMonthYear(std::string_view text) {
    text = TrimView(text);
    const auto dash1 = text.find('-');
    if (dash1 == std::string_view::npos) return std::nullopt;
    const auto dash2 = text.find('-', dash1 + 1);
    if (dash2 == std::string_view::npos) return std::nullopt;
    const auto dayText = text.substr(0, dash1);
    const auto day = dayText.size() <= 2 ? ParseDigits(dayText) : std::nullopt;
    const auto month = ParseMonth(text.substr(dash1 + 1, dash2 - dash1 - 1));
    const auto yearText = text.substr(dash2 + 1);
    // "3-nov-1994" splits at 1 and 5 into "3", "nov" and "1994". A further dash stays in the year
    // text, which then is not 4 long.
    const auto year = yearText.size() == 4 ? ParseDigits(yearText) : std::nullopt;
    if (!day || !month || !year) return std::nullopt;
    return ValidDate(*year, *month, *day);
}

std::string FormatWhole(double value) {
    double whole = std::nearbyint(value);  // the default rounding mode sends halves to even
    if (whole == 0) whole = 0;             // no "-0"
    // Below 9e18 the value fits a long long, whose largest is about 9.22e18, so the cast cannot
    // overflow. Examples: 2.5 gives 2, 3.5 gives 4 and -0.4 gives 0.
    if (std::fabs(whole) < 9e18) {
        char buf[24];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(whole));
        return std::string(buf, end);
    }
    return FormatFixed(whole, 0);
}

AtomicOutput::AtomicOutput(std::string target) : m_target(std::move(target)), m_buffer(new char[1 << 16]) {
    std::filesystem::path temp;
    // The file is created to claim the name, then reopened as a stream. If the claim fails, m_temp
    // stays empty and IsOpen is false, so OpenOutput fails.
    std::FILE* claimed = CreateTemporaryBeside(PathOf(m_target), temp);
    if (!claimed) return;
    std::fclose(claimed);
    m_temp = TextOf(temp);
    m_out.rdbuf()->pubsetbuf(m_buffer.get(), 1 << 16);
    m_out.open(temp, std::ios::binary | std::ios::trunc);
}

AtomicOutput::~AtomicOutput() {
    if (m_committed || m_temp.empty()) return;
    if (m_out.is_open()) m_out.close();
    std::error_code ec;
    std::filesystem::remove(PathOf(m_temp), ec);
}

Result<> AtomicOutput::Commit() {
    m_out.flush();
    // good is read before close and fail after it, so an error in the last flush or in closing
    // fails the commit and leaves the target untouched.
    const bool written = m_out.good();
    m_out.close();
    if (!written || m_out.fail()) return Fail("cannot write " + m_target);
    std::error_code ec;
    if (!platform::RenameOver(PathOf(m_temp), PathOf(m_target), ec))
        return Fail("cannot replace " + m_target + ": " + ec.message());
    m_committed = true;
    return {};
}

namespace {
constexpr std::size_t kInputBuffer = 1 << 20;
}

DayFileInput::DayFileInput(const std::string& file) : m_buffer(new char[kInputBuffer]) {
    m_in.rdbuf()->pubsetbuf(m_buffer.get(), kInputBuffer);
    m_in.open(PathOf(file), std::ios::binary);
}

Result<std::unique_ptr<AtomicOutput>> OpenOutput(const std::string& target) {
    auto out = std::make_unique<AtomicOutput>(target);
    if (!out->IsOpen()) return Fail("cannot create " + target);
    return out;
}

Result<> ConvertDayFile(const std::string& dayFile, const std::string& importFile, const std::string& metastockFile,
                        const std::function<Result<>(std::istream& day, ConvertOutputs& out)>& convert) {
    DayFileInput input(dayFile);
    if (!input.IsOpen()) return Fail("cannot open " + dayFile);
    std::ifstream& day = input.Stream();
    auto import = OpenOutput(importFile);
    if (!import) return import.failure();
    std::unique_ptr<AtomicOutput> metastock;
    if (!metastockFile.empty()) {
        auto opened = OpenOutput(metastockFile);
        if (!opened) return opened.failure();
        metastock = std::move(*opened);
    }
    ConvertOutputs out{(*import)->Stream(), metastock ? &metastock->Stream() : nullptr};
    if (auto r = convert(day, out); !r) return r;
    if (auto r = (*import)->Commit(); !r) return r;
    if (metastock)
        if (auto r = metastock->Commit(); !r) return r;
    // The day file is closed first so it is no longer held open when it is removed.
    day.close();
    DeleteIfExists(dayFile);
    return {};
}

void DeleteIfExists(const std::string& path) {
    const std::filesystem::path file = PathOf(path);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    // Owner write permission is added first so a read-only file can be removed; every error is
    // ignored.
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, ec);
    std::filesystem::remove(file, ec);
}

}  // namespace ledrovo
