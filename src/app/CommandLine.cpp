#include "app/CommandLine.h"

#include <vector>

#include "base/Numbers.h"
#include "base/Text.h"

namespace ledrovo {

CommandLine ParseCommandLine(const std::string& argText) {
    const std::vector<std::string> tokens = Split(argText, ' ');
    auto token = [&](size_t pos) { return pos < tokens.size() ? Upper(Trim(tokens[pos])) : std::string(); };
    CommandLine cl;
    if (token(0) != "AUTO") return cl;
    cl.autoMode = true;
    const std::string ex = token(1);
    cl.exchange = ex == "BSE" ? kBSE : ex == "F&O" ? kFO : kNSE;
    const std::string opt = token(2);
    cl.option = opt == "EODONLY"       ? kEodOnly
                : opt == "INDICESONLY" ? kIndicesOnly
                : opt == "EXPORTONLY"  ? kExportOnly
                                       : kEodAndIndices;
    cl.downloadOnly = token(3) == "DOWNLOADONLY";
    for (size_t i = 1; i < tokens.size(); ++i) cl.todayOnly = cl.todayOnly || token(i) == "TODAYONLY";
    return cl;
}

namespace {
// "dd-mm-yyyy"
std::optional<Date> DayMonthYear(const std::string& text) {
    const auto f = Split(text, '-');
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
}  // namespace

bool IsLedgerCommand(const std::string& argText) {
    const auto words = Words(argText);
    return !words.empty() && words[0] == "LEDGER";
}

std::optional<LedgerCommand> ParseLedgerCommand(const std::string& argText, std::string& why) {
    const auto words = Words(argText);
    LedgerCommand c;
    if (words.size() != 2 && words.size() != 4) {
        why = "give the exchange, and optionally the first and the last date";
        return std::nullopt;
    }
    if (words[1] == "NSE" || words[1] == "BSE" || words[1] == "F&O") {
        c.exchange = words[1] == "BSE" ? kBSE : words[1] == "F&O" ? kFO : kNSE;
    } else {
        why = "no exchange " + words[1] + " (NSE, BSE or F&O)";
        return std::nullopt;
    }
    if (words.size() == 4) {
        c.from = DayMonthYear(words[2]);
        c.to = DayMonthYear(words[3]);
        if (!c.from || !c.to || *c.from > *c.to) {
            why = "the dates are dd-mm-yyyy, the first not after the last";
            return std::nullopt;
        }
    }
    return c;
}

std::string ArgumentText(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    return text;
}

}  // namespace ledrovo
