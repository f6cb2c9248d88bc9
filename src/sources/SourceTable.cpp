/*
 * Parses the INI-like table of download sources into sections of numbered sources, checking each
 * address's brace forms and date formats as it reads, and expands those forms into real addresses
 * when a file is fetched. Parse walks the text line by line and fills a map from lower-cased
 * section name to its sources, then sorts each section by number. LoadSources reads the shipped
 * table, where any failure is fatal. It then lays a user's table over it section by section
 * through ReplaceSections, or refuses that table whole with a note. AddressOf relies on Parse
 * having checked the forms and substitutes without validating them.
 */
#include "sources/SourceTable.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/SourceSections.h"
#include "base/Text.h"

namespace ledrovo {
namespace {

namespace fs = std::filesystem;

// The date forms' parts, longest first so that "YYYY" is not read as two "YY" and "MON" not as "MM".
enum class Part { Year4, Year2, MonthUpper, MonthName, Month, Day };
struct PartName {
    std::string_view text;
    Part part;
};
// Matching is case-sensitive, so "MON" and "Mon" are told apart and a lower-case "yyyy" is no part
// at all.
constexpr PartName kParts[] = {{"YYYY", Part::Year4},    {"YY", Part::Year2}, {"MON", Part::MonthUpper},
                               {"Mon", Part::MonthName}, {"MM", Part::Month}, {"DD", Part::Day}};

bool IsLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// The part a date form names at pos, and its length; none for a letter that starts no part.
const PartName* PartAt(std::string_view format, size_t pos) {
    // The first entry whose text starts at pos wins; near the end of format the compared substring
    // is cut short, so a longer part cannot match there.
    for (const PartName& p : kParts)
        if (format.compare(pos, p.text.size(), p.text) == 0) return &p;
    return nullptr;
}

// Why FMT is no date form; empty when it is one.
std::string FormatFault(std::string_view format) {
    if (format.empty()) return "an empty date form";
    // A letter must start a part; any other character is a separator and passes. "DD/MM/YYYY"
    // reads as Day, '/', Month, '/', Year4, while "DDXX" fails at "XX".
    for (size_t i = 0; i < format.size();) {
        if (const PartName* p = PartAt(format, i)) {
            i += p->text.size();
        } else if (IsLetter(format[i])) {
            return "no date part at \"" + std::string(format.substr(i)) + "\"";
        } else {
            ++i;
        }
    }
    return {};
}

// Walks the form the way FormatFault does: each part is replaced by the date's value and every
// other character is copied. "DD-MON-YYYY" gives the day, '-', the upper-cased month abbreviation,
// '-', the four-digit year.
std::string FormatWith(Date d, std::string_view format) {
    std::string out;
    for (size_t i = 0; i < format.size();) {
        const PartName* p = PartAt(format, i);
        if (!p) {
            out += format[i++];
            continue;
        }
        switch (p->part) {
            case Part::Year4:
                out += FormatInt(Year(d), 4);
                break;
            case Part::Year2:
                // Only the last two digits of the year are kept: 2024 gives 24.
                out += FormatInt(Year(d) % 100, 2);
                break;
            case Part::MonthUpper:
                out += Upper(MonthAbbrev(Month(d)));
                break;
            case Part::MonthName:
                out += MonthAbbrev(Month(d));
                break;
            case Part::Month:
                out += FormatInt(Month(d), 2);
                break;
            case Part::Day:
                out += FormatInt(Day(d), 2);
                break;
        }
        i += p->text.size();
    }
    return out;
}

// The forms an address may hold: {name} or {name:FMT}.
constexpr std::string_view kDated[] = {"date", "from", "to"};
// These names take no date form; written with a colon they are unknown, so "{year:YYYY}" is
// refused.
constexpr std::string_view kPlain[] = {"year", "key"};

// Why the form inside braces is unknown; empty when it is known.
std::string FormFault(std::string_view form) {
    const auto colon = form.find(':');
    const std::string_view name = form.substr(0, colon);
    // Without a colon the name is the whole form. A dated name written alone, as in "{date}", is
    // refused with a hint, because nothing says how to write its date.
    if (colon == std::string_view::npos) {
        for (const auto plain : kPlain)
            if (name == plain) return {};
        for (const auto dated : kDated)
            if (name == dated)
                return "{" + std::string(form) + "} needs its date form, as {" + std::string(name) + ":DDMMYYYY}";
        return "unknown form {" + std::string(form) + "}";
    }
    for (const auto dated : kDated)
        if (name == dated) {
            const std::string fault = FormatFault(form.substr(colon + 1));
            // The fault names the form and then the format's fault, for example {date:DDXX}: no
            // date part at "XX".
            return fault.empty() ? fault : "{" + std::string(form) + "}: " + fault;
        }
    return "unknown form {" + std::string(form) + "}";
}

// Why an address as written cannot be fetched; empty when it can.
std::string AddressFault(std::string_view address) {
    const std::string lower = Lower(address.substr(0, 8));
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0)
        return "not an http(s) address: " + std::string(address);
    for (const char c : address)
        if (c == ' ' || c == '\t') return "a blank in the address (it is written URL-encoded: %20)";
    // Each '{' is paired with the next '}', and the text between them is checked as one form. A
    // nested "{a{b}" is checked as the form "a{b" and refused as unknown.
    for (size_t i = 0; i < address.size(); ++i) {
        if (address[i] == '}') return "a '}' without its '{' (it is written URL-encoded: %7D)";
        if (address[i] != '{') continue;
        const size_t close = address.find('}', i);
        if (close == std::string_view::npos) return "a '{' without its '}' (it is written URL-encoded: %7B)";
        if (const std::string fault = FormFault(address.substr(i + 1, close - i - 1)); !fault.empty()) return fault;
        // The scan resumes at the closing brace, so that '}' is not then taken for a lone one.
        i = close;
    }
    return {};
}

// The text without the blanks, tabs and line ends around it (a table edited on Windows ends its
// lines with CR LF).
std::string_view Blankless(std::string_view text) {
    // All-blank text gives the empty view, which Parse skips as a blank line.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool KnownSection(std::string_view name) {
    return std::find(section::kAll.begin(), section::kAll.end(), name) != section::kAll.end();
}

// Parse passes its zero-based counter plus one, so the numbers given are 1-based.
std::string LineFault(size_t number, const std::string& what) {
    return "line " + std::to_string(number) + ": " + what;
}

}  // namespace

// Sources from the user's table add " user", which tells them apart from a shipped source with the
// same section and number.
std::string Source::Label() const {
    return section + " " + std::to_string(number) + (user ? " user" : "");
}

std::string Source::Written() const {
    return IsDailyReports() ? std::string(kDailyReportsPrefix) + reportKey : address;
}

// Both ends of the range are the day itself, and the key is empty, so {key} expands to nothing.
AddressDates DatesOf(Date d) {
    return {d, d, d, Year(d), {}};
}

// A '{' with no later '}' is copied as it stands. A form is replaced by its value, and the scan
// resumes after its '}'. Any name other than year, key, from and to is taken as date.
std::string AddressOf(const Source& source, const AddressDates& dates) {
    const std::string& text = source.address;
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
        if (close == std::string::npos) {
            out += text[i];
            continue;
        }
        const std::string_view form = std::string_view(text).substr(i + 1, close - i - 1);
        const auto colon = form.find(':');
        const std::string_view name = form.substr(0, colon);
        const std::string_view format = colon == std::string_view::npos ? std::string_view() : form.substr(colon + 1);
        if (name == "year")
            out += FormatInt(dates.year, 4);
        else if (name == "key")
            out += dates.key;
        else if (name == "from")
            out += FormatWith(dates.from, format);
        else if (name == "to")
            out += FormatWith(dates.to, format);
        else
            out += FormatWith(dates.date, format);
        i = close;
    }
    return out;
}

std::string AddressOf(const Source& source, Date d) {
    return AddressOf(source, DatesOf(d));
}

// This is a plain substring search, so "{date" also finds "{date:YYYYMMDD}".
bool HasForm(const Source& source, std::string_view form) {
    return source.address.find(form) != std::string::npos;
}

Result<SourceTable> SourceTable::Parse(std::string_view text, bool user) {
    SourceTable table;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // current points into m_sections; std::map keeps its nodes in place as later sections are
    // added, so the pointer stays valid for the whole parse.
    std::vector<Source>* current = nullptr;
    std::string currentName;
    size_t number = 0;
    // The loop runs while start <= size, so a last line without '\n' is still read; text ending in
    // '\n' yields one extra empty line, which is skipped.
    for (size_t start = 0; start <= text.size(); ++number) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = Blankless(text.substr(start, end - start));
        start = end + 1;
        // Comment markers count only at the start of the trimmed line; a ';' after '=' stays part
        // of the value.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') return Fail(LineFault(number + 1, "a section name without its ']'"));
            // The name inside the brackets is trimmed and lower-cased, so "[ NSE-Equity ]" names
            // "nse-equity".
            const std::string name = Lower(Blankless(line.substr(1, line.size() - 2)));
            if (!KnownSection(name)) return Fail(LineFault(number + 1, "unknown section [" + name + "]"));
            if (table.m_sections.contains(name))
                return Fail(LineFault(number + 1, "section [" + name + "] given twice"));
            // operator[] creates the section at once, so a section without source lines still
            // exists: Has reports it, and in a user table it replaces the shipped section with
            // none.
            current = &table.m_sections[name];
            currentName = name;
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos)
            return Fail(LineFault(number + 1, "no '=' in \"" + std::string(line) + "\""));
        if (!current) return Fail(LineFault(number + 1, "a source before any [section]"));
        const std::string_view key = Blankless(line.substr(0, equals));
        // A key of more than three characters is refused without being parsed, and so is a parsed
        // value below 1.
        const auto place = key.size() <= 3 ? ParseDigits(key) : std::nullopt;
        if (!place || *place < 1)
            return Fail(LineFault(number + 1, "\"" + std::string(key) + "\" is no source number (1, 2, ...)"));
        for (const Source& s : *current)
            if (s.number == *place)
                return Fail(LineFault(number + 1,
                                      "source " + std::to_string(*place) + " of [" + currentName + "] given twice"));
        Source source{currentName, *place, user, {}, {}};
        const std::string_view value = Blankless(line.substr(equals + 1));
        // The prefix match is case-sensitive and the rest is trimmed: "daily-reports: CM" gives
        // the key "CM".
        if (value.substr(0, kDailyReportsPrefix.size()) == kDailyReportsPrefix) {
            source.reportKey = std::string(Blankless(value.substr(kDailyReportsPrefix.size())));
            if (source.reportKey.empty() || source.reportKey.find_first_of(" \t") != std::string::npos)
                return Fail(LineFault(number + 1, "daily-reports: needs the key of the list's entry"));
            // Only the sections listed in section::kDayFiles may hold a daily-reports source.
            if (std::find(section::kDayFiles.begin(), section::kDayFiles.end(), currentName) ==
                section::kDayFiles.end())
                return Fail(
                    LineFault(number + 1, "daily-reports: serves the day files only, not [" + currentName + "]"));
        } else {
            if (const std::string fault = AddressFault(value); !fault.empty())
                return Fail(LineFault(number + 1, fault));
            source.address = value;
        }
        current->push_back(std::move(source));
    }
    // Sorting by number lets a section list its sources in any order: "2=" written before "1="
    // still has 1 tried first.
    for (auto& [name, sources] : table.m_sections)
        std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.number < b.number; });
    return table;
}

const std::vector<Source>& SourceTable::Section(std::string_view name) const {
    // An absent section gets this shared empty list, returned by reference, and the map is left
    // unchanged.
    static const std::vector<Source> kNone;
    const auto it = m_sections.find(name);
    return it == m_sections.end() ? kNone : it->second;
}

bool SourceTable::Has(std::string_view name) const {
    return m_sections.find(name) != m_sections.end();
}

std::vector<std::string> SourceTable::Sections() const {
    std::vector<std::string> names;
    for (const auto& [name, sources] : m_sections) names.push_back(name);
    return names;
}

// Sections that other lacks are kept; each section it has, even an empty one, replaces the whole
// vector.
void SourceTable::ReplaceSections(const SourceTable& other) {
    for (const auto& [name, sources] : other.m_sections) m_sections[name] = sources;
}

namespace {
// The text of file, or why it cannot be had.
Result<std::string> FileText(const fs::path& file) {
    // An error from this check is treated as no file.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return Fail("no such file");
    // Binary mode keeps CR LF line ends as they are; Blankless then strips the CR from each line.
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail("cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return Fail("cannot be read");
    return text.str();
}
}  // namespace

Result<LoadedSources> LoadSources(const std::string& programFolder, const std::string& dataRoot) {
    const fs::path shipped = PathOf(programFolder) / kSourcesFileName;
    const auto shippedText = FileText(shipped);
    if (!shippedText) return Fail(TextOf(shipped) + ": " + shippedText.error());
    auto table = SourceTable::Parse(*shippedText, false);
    if (!table) return Fail(TextOf(shipped) + " " + table.error());
    LoadedSources loaded{std::move(*table), {}};

    const fs::path user = PathOf(dataRoot) / kUserSourcesFileName;
    std::error_code ec;
    // When there is no user file, or checking for one fails, the shipped table stands and no note
    // is added.
    if (!fs::exists(user, ec)) return loaded;
    // Refused whole: half a user's table would mix two intentions.
    const auto refuse = [&](const std::string& why) {
        loaded.notes.push_back("Sources not used: " + TextOf(user) + why + "; the program's own are used");
        return loaded;
    };
    const auto userText = FileText(user);
    if (!userText) return refuse(": " + userText.error());
    const auto userTable = SourceTable::Parse(*userText, true);
    if (!userTable) return refuse(" " + userTable.error());
    std::string replaced;
    // Sections() walks the map, so the names come in sorted order: sections "b" and "a" give "a,
    // b".
    for (const std::string& name : userTable->Sections()) replaced += (replaced.empty() ? "" : ", ") + name;
    loaded.table.ReplaceSections(*userTable);
    // A user table with no sections replaces nothing and leaves no note.
    if (!replaced.empty()) loaded.notes.push_back("Sources from " + TextOf(user) + " for " + replaced);
    return loaded;
}

}  // namespace ledrovo
