#include "app/CommandLine.h"

#include <vector>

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
    return cl;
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
