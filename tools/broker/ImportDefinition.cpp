#include "ImportDefinition.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace broker {
namespace {
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t pos = s.find(sep, start);
        parts.push_back(s.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
        if (pos == std::string::npos) return parts;
        start = pos + 1;
    }
}

bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

int MonthNumber(const std::string& text) {
    if (AllDigits(text)) return text.size() <= 2 ? std::atoi(text.c_str()) : 0;
    static const char* const kNames[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const std::string u = Upper(text);
    if (u.size() < 3) return 0;
    for (int m = 0; m < 12; ++m)
        if (u.compare(0, 3, kNames[m]) == 0) return m + 1;
    return 0;
}

int YearNumber(const std::string& text) {
    if (!AllDigits(text)) return 0;
    const int y = std::atoi(text.c_str());
    if (text.size() == 2) return y < 30 ? 2000 + y : 1900 + y;
    return text.size() == 4 ? y : 0;
}

// Number field: the whole text must be a number.
bool Number(const std::string& text, double& value) {
    const std::string t = Trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    value = std::strtod(t.c_str(), &end);
    return end == t.c_str() + t.size();
}
}  // namespace

bool ParseDefinition(std::istream& in, ImportDefinition& def, std::string& why) {
    static const std::map<std::string, Field> kFields = {
        {"TICKER", Field::Ticker},    {"NAME", Field::Ticker},      {"FULLNAME", Field::FullName},
        {"DATE_DMY", Field::DateDMY}, {"DATE_MDY", Field::DateMDY}, {"DATE_YMD", Field::DateYMD},
        {"OPEN", Field::Open},        {"HIGH", Field::High},        {"LOW", Field::Low},
        {"CLOSE", Field::Close},      {"VOLUME", Field::Volume},    {"OPENINT", Field::OpenInt},
        {"SKIP", Field::Skip}};
    def = ImportDefinition{};
    bool haveFormat = false;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '*') continue;
        if (line[0] != '$') continue;
        const size_t blank = line.find_first_of(" \t");
        const std::string command = Upper(line.substr(0, blank));
        const std::string value = blank == std::string::npos ? std::string() : Trim(line.substr(blank + 1));
        if (command == "$FORMAT") {
            def.fields.clear();
            for (const std::string& name : Split(value, ',')) {
                const auto it = kFields.find(Upper(Trim(name)));
                if (it == kFields.end()) {
                    why = "unknown field in $FORMAT: " + Trim(name);
                    return false;
                }
                def.fields.push_back(it->second);
            }
            haveFormat = true;
        } else if (command == "$SKIPLINES") {
            def.skipLines = std::atoi(value.c_str());
        } else if (command == "$SEPARATOR") {
            const std::string u = Upper(value);
            def.separator = value.empty() ? ' ' : (u == "\\T" || u == "TAB") ? '\t' : value[0];
        } else if (command == "$AUTOADD") {
            def.autoAdd = std::atoi(value.c_str()) != 0;
        } else if (command == "$CONT") {
            def.cont = std::atoi(value.c_str()) != 0;
        } else if (command == "$GROUP") {
            def.group = std::atoi(value.c_str());
        } else if (command == "$DEBUG") {
            def.debug = std::atoi(value.c_str()) != 0;
        }
        // Other commands of the format are accepted and have no effect here.
    }
    if (!haveFormat || def.fields.empty()) {
        why = "no $FORMAT line";
        return false;
    }
    return true;
}

std::optional<std::string> ParseDate(const std::string& text, Field order) {
    const std::string t = Trim(text);
    std::string a, b, c;
    const size_t sep = t.find_first_of("-/");
    if (sep != std::string::npos) {
        const auto parts = Split(t, t[sep]);
        if (parts.size() != 3) return std::nullopt;
        a = parts[0], b = parts[1], c = parts[2];
    } else if (AllDigits(t) && (t.size() == 8 || t.size() == 6)) {
        const size_t y = t.size() == 8 ? 4 : 2;
        if (order == Field::DateYMD)
            a = t.substr(0, y), b = t.substr(y, 2), c = t.substr(y + 2, 2);
        else
            a = t.substr(0, 2), b = t.substr(2, 2), c = t.substr(4);
    } else {
        return std::nullopt;
    }
    int day = 0, month = 0, year = 0;
    switch (order) {
        case Field::DateDMY:
            day = AllDigits(a) ? std::atoi(a.c_str()) : 0, month = MonthNumber(b), year = YearNumber(c);
            break;
        case Field::DateMDY:
            month = MonthNumber(a), day = AllDigits(b) ? std::atoi(b.c_str()) : 0, year = YearNumber(c);
            break;
        case Field::DateYMD:
            year = YearNumber(a), month = MonthNumber(b), day = AllDigits(c) ? std::atoi(c.c_str()) : 0;
            break;
        default:
            return std::nullopt;
    }
    if (day <= 0 || month <= 0 || year <= 0) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                          std::chrono::day{static_cast<unsigned>(day)}};
    if (!ymd.ok()) return std::nullopt;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return std::string(buf);
}

bool ParseRow(const std::string& rawLine, const ImportDefinition& def, Quote& quote, std::string& why) {
    std::string line = rawLine;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> cells = Split(line, def.separator);
    quote = Quote{};
    bool haveDate = false, haveClose = false, haveOpen = false, haveHigh = false, haveLow = false;
    for (size_t i = 0; i < def.fields.size(); ++i) {
        const std::string cell = i < cells.size() ? cells[i] : std::string();
        const Field f = def.fields[i];
        double value = 0;
        const bool empty = Trim(cell).empty();
        auto number = [&](const char* name) {
            if (!Number(cell, value)) {
                why = std::string("bad ") + name + " '" + cell + "'";
                return false;
            }
            return true;
        };
        switch (f) {
            case Field::Ticker:
                quote.ticker = Trim(cell);
                break;
            case Field::FullName:
                quote.fullName = Trim(cell);
                break;
            case Field::DateDMY:
            case Field::DateMDY:
            case Field::DateYMD: {
                const auto date = ParseDate(cell, f);
                if (!date) {
                    why = "bad date '" + cell + "'";
                    return false;
                }
                quote.date = *date;
                haveDate = true;
                break;
            }
            case Field::Open:
                if (empty) break;
                if (!number("open")) return false;
                quote.open = value, haveOpen = true;
                break;
            case Field::High:
                if (empty) break;
                if (!number("high")) return false;
                quote.high = value, haveHigh = true;
                break;
            case Field::Low:
                if (empty) break;
                if (!number("low")) return false;
                quote.low = value, haveLow = true;
                break;
            case Field::Close:
                if (!number("close")) return false;
                quote.close = value, haveClose = true;
                break;
            case Field::Volume:
                if (empty) break;
                if (!number("volume")) return false;
                quote.volume = value;
                break;
            case Field::OpenInt:
                if (empty) break;
                if (!number("open interest")) return false;
                quote.openInt = value;
                break;
            case Field::Skip:
                break;
        }
    }
    if (quote.ticker.empty()) {
        why = "no ticker";
        return false;
    }
    if (!haveDate || !haveClose) {
        why = "no date or close";
        return false;
    }
    // Prices not given take the close, as a quote of a day without range.
    if (!haveOpen) quote.open = quote.close;
    if (!haveHigh) quote.high = quote.close;
    if (!haveLow) quote.low = quote.close;
    return true;
}

}  // namespace broker
