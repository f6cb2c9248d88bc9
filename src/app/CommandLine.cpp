/*
 * Parses command-line text: the AUTO grammar into CommandLine, and the LEDGER, CHECK and
 * SCHEDULE/UNSCHEDULE commands into their structs through Result, with a message for the user. The
 * Is... checks look only at the first word, so a caller tests the kind before calling the matching
 * parser. ArgumentText joins argv back into the single text they all read.
 */
#include "app/CommandLine.h"

#include <vector>

#include "base/Numbers.h"
#include "base/Text.h"

namespace ledrovo {

CommandLine ParseCommandLine(const std::string& argText) {
    // Unlike Words below, no token is dropped here, so positions count every token Split returns.
    const std::vector<std::string> tokens = Split(argText, ' ');
    // A missing position reads as empty, which matches no keyword and so selects each default.
    auto token = [&](size_t pos) { return pos < tokens.size() ? Upper(Trim(tokens[pos])) : std::string(); };
    CommandLine cl;
    // Without AUTO first, the default CommandLine is returned with autoMode false.
    if (token(0) != "AUTO") return cl;
    cl.autoMode = true;
    const std::string ex = token(1);
    // Any other word, an empty one included, gives NSE.
    cl.exchange = ex == "BSE" ? Exchange::BSE : ex == "F&O" ? Exchange::FO : Exchange::NSE;
    const std::string opt = token(2);
    cl.option = opt == "EODONLY"       ? kEodOnly
                : opt == "INDICESONLY" ? kIndicesOnly
                : opt == "EXPORTONLY"  ? kExportOnly
                                       : kEodAndIndices;
    // DOWNLOADONLY counts only as the fourth token.
    cl.downloadOnly = token(3) == "DOWNLOADONLY";
    // TODAYONLY counts at any position after AUTO: "AUTO NSE TODAYONLY" sets it, while
    // DOWNLOADONLY in that place would not count.
    for (size_t i = 1; i < tokens.size(); ++i) cl.todayOnly = cl.todayOnly || token(i) == "TODAYONLY";
    return cl;
}

namespace {
// "dd-mm-yyyy"
std::optional<Date> DayMonthYear(const std::string& text) {
    const auto f = Split(text, '-');
    // Exact widths: "5-1-2024" is refused, while "05-01-2024" reaches ValidDate, which decides
    // whether the numbers make a real date.
    if (f.size() != 3 || f[0].size() != 2 || f[1].size() != 2 || f[2].size() != 4) return std::nullopt;
    const auto d = ParseDigits(f[0]), m = ParseDigits(f[1]), y = ParseDigits(f[2]);
    if (!d || !m || !y) return std::nullopt;
    return ValidDate(*y, *m, *d);
}

std::vector<std::string> Words(const std::string& argText) {
    std::vector<std::string> words;
    for (const auto& t : Split(argText, ' '))
        if (!Trim(t).empty()) words.push_back(Upper(Trim(t)));
    return words;
}

// An exchange a command names: NSE, BSE or F&O (the words are upper-cased already).
std::optional<Exchange> CommandExchange(const std::string& word) {
    return ServedExchangeNamed(word);
}

// "HH:MM" (or "H:MM"), a time of day.
bool ReadTimeOfDay(const std::string& text, int& hour, int& minute) {
    const auto f = Split(text, ':');
    // The hour takes one or two digits and the minute exactly two: "9:05" passes, "9:5" and
    // "123:00" fail.
    if (f.size() != 2 || f[0].empty() || f[0].size() > 2 || f[1].size() != 2) return false;
    const auto h = ParseDigits(f[0]), m = ParseDigits(f[1]);
    if (!h || !m || *h > 23 || *m > 59) return false;
    hour = static_cast<int>(*h);
    minute = static_cast<int>(*m);
    return true;
}
}  // namespace

bool IsLedgerCommand(const std::string& argText) {
    const auto words = Words(argText);
    return !words.empty() && words[0] == "LEDGER";
}

Result<LedgerCommand> ParseLedgerCommand(const std::string& argText) {
    const auto words = Words(argText);
    LedgerCommand c;
    // Two words give LEDGER and the exchange, and four add both dates; three words, a single date,
    // are refused.
    if (words.size() != 2 && words.size() != 4) {
        return Fail("give the exchange, and optionally the first and the last date");
    }
    if (const auto exchange = CommandExchange(words[1])) {
        c.exchange = *exchange;
    } else {
        return Fail("no exchange " + words[1] + " (NSE, BSE or F&O)");
    }
    if (words.size() == 4) {
        c.from = DayMonthYear(words[2]);
        c.to = DayMonthYear(words[3]);
        // Equal dates pass, making a one-day range.
        if (!c.from || !c.to || *c.from > *c.to) {
            return Fail("the dates are dd-mm-yyyy, the first not after the last");
        }
    }
    return c;
}

bool IsCheckCommand(const std::string& argText) {
    const auto words = Words(argText);
    return !words.empty() && words[0] == "CHECK";
}

Result<CheckCommand> ParseCheckCommand(const std::string& argText) {
    const auto words = Words(argText);
    if (words.size() != 2) return Fail("give the exchange alone");
    const auto exchange = CommandExchange(words[1]);
    if (!exchange) return Fail("no exchange " + words[1] + " (NSE, BSE or F&O)");
    return CheckCommand{*exchange};
}

bool IsScheduleCommand(const std::string& argText) {
    const auto words = Words(argText);
    return !words.empty() && (words[0] == "SCHEDULE" || words[0] == "UNSCHEDULE");
}

Result<ScheduleCommand> ParseScheduleCommand(const std::string& argText) {
    const auto words = Words(argText);
    ScheduleCommand c;
    c.remove = !words.empty() && words[0] == "UNSCHEDULE";
    if (words.size() < 2) {
        return Fail("give the exchange");
    }
    const auto exchange = CommandExchange(words[1]);
    if (!exchange) {
        return Fail("no exchange " + words[1] + " (NSE, BSE or F&O)");
    }
    c.exchange = *exchange;
    if (c.remove) {
        if (words.size() == 2) return c;
        return Fail("UNSCHEDULE takes the exchange alone");
    }
    // The time must be the third word; every word after it is read as an AUTO word.
    if (words.size() < 3 || !ReadTimeOfDay(words[2], c.hour, c.minute)) {
        return Fail("give the time of day as HH:MM, from 00:00 to 23:59");
    }
    // Read as flags, written back where the AUTO grammar reads each: the option third, DOWNLOADONLY
    // fourth (which needs an option before it), TODAYONLY anywhere.
    std::string option;
    bool downloadOnly = false, todayOnly = false;
    for (size_t i = 3; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "EODONLY" || w == "INDICESONLY" || w == "EXPORTONLY") {
            // Repeating the same option is allowed; two different options fail.
            if (!option.empty() && option != w) {
                return Fail(option + " and " + w + " exclude each other");
            }
            option = w;
        } else if (w == "DOWNLOADONLY") {
            downloadOnly = true;
        } else if (w == "TODAYONLY") {
            todayOnly = true;
        } else {
            return Fail("no AUTO word " + w + " (EODONLY, INDICESONLY, EXPORTONLY, DOWNLOADONLY, TODAYONLY)");
        }
    }
    if (downloadOnly && option.empty()) {
        return Fail("DOWNLOADONLY needs EODONLY, INDICESONLY or EXPORTONLY before it");
    }
    // The given order is not kept: "TODAYONLY DOWNLOADONLY EODONLY" comes out as EODONLY,
    // DOWNLOADONLY, TODAYONLY.
    if (!option.empty()) c.autoWords.push_back(option);
    if (downloadOnly) c.autoWords.push_back("DOWNLOADONLY");
    if (todayOnly) c.autoWords.push_back("TODAYONLY");
    return c;
}

std::string ArgumentText(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        // argv[0] is skipped and the arguments are joined by one space, so an argument holding
        // spaces splits into several words when parsed again.
        if (i > 1) text += ' ';
        text += argv[i];
    }
    return text;
}

}  // namespace ledrovo
