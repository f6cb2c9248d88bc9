#include "app/modLedrovo.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "base/Exchanges.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/Prompts.h"
#include "base/Text.h"
#include "platform/System.h"
#include "settings/modRegister.h"

namespace modLedrovo {
namespace fs = std::filesystem;
using namespace ledrovo;
using modRegister::ReadSettingValue;
using modRegister::WriteSettingValue;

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

std::optional<std::int16_t> NumberValue(const std::string& text, int low, int high) {
    const auto value = ParseInt(TrimView(text));
    if (!value || *value < low || *value > high) return std::nullopt;
    return static_cast<std::int16_t>(*value);
}

namespace {
// Whether a file can be made in folder (and is removed again at once).
bool CanWriteIn(const std::string& folder) {
    const fs::path probe = PathOf(folder + static_cast<char>(fs::path::preferred_separator) + ".ledrovo-write-probe");
    std::FILE* f = platform::CreateNewFile(probe);
    if (!f) return false;
    std::fclose(f);
    std::error_code ec;
    fs::remove(probe, ec);
    return true;
}

// Where the data folders lie: beside the program, where a portable program folder keeps them; an
// installed program's folder is not the user's to write, so then the user's data folder.
std::string DataRoot(const RunState& run) {
    const std::string& program = run.ProgramFolder();
    const std::string& user = run.services.userDataFolder;
    if (user.empty() || CanWriteIn(program)) return program;
    std::error_code ec;
    fs::create_directories(PathOf(user), ec);
    return user;
}
}  // namespace

void InitRunState(RunState& run, const std::string& argText) {
    const std::string program = DataRoot(run);
    const char sep = fs::path::preferred_separator;

    // 1. Data folders beside the program (or in the user's data folder, see DataRoot).
    for (int exchange : kDataFolderOrder) {
        const fs::path folder = PathOf(program + sep + ExchangeAt(exchange).dataFolder);
        std::error_code ec;
        if (fs::is_directory(folder, ec)) continue;
        fs::create_directory(folder, ec);
        if (ec)
            run.Prompts().MsgBox("The data folder \"" + TextOf(folder) + "\" could not be created: " + ec.message() +
                                     ".\r\nFiles of this exchange cannot be stored.",
                                 Buttons::OK, Icon::Exclamation, "Ledrovo");
    }

    // 2./3. First run or a later one.
    run.gSettingsBusy = true;
    if (ReadSettingValue(run, "DefaultExchange").empty()) {
        for (int exchange : kDataFolderOrder) WriteSettingValue(run, ExchangeAt(exchange).databaseSetting, "");
        WriteSettingValue(run, "DefaultExchange", "");
        WriteSettingValue(run, "SwapBSECode", "");
        WriteSettingValue(run, "OptionData", "0");
        run.gExchange = kNoExchangeChosen;
        run.gSwapBSECode = 0;
    } else {
        // A hand-edited value that is no exchange index counts as never chosen: the main window
        // asks again instead of indexing the per-exchange arrays with it. The other settings stay.
        run.gExchange = NumberValue(ReadSettingValue(run, "DefaultExchange"), kNSE, kNCDEX).value_or(kNoExchangeChosen);
        run.gOptionData = NumberValue("0" + ReadSettingValue(run, "OptionData"), 0, 1).value_or(0);
        if (!NumberValue(ReadSettingValue(run, "SwapBSECode"), 0, 1)) WriteSettingValue(run, "SwapBSECode", "0");
        run.gSwapBSECode = NumberValue(ReadSettingValue(run, "SwapBSECode"), 0, 1).value_or(0);
    }
    run.gSettingsBusy = false;

    // 4. Command line.
    const CommandLine cl = ParseCommandLine(argText);
    run.gAutoMode = cl.autoMode;
    run.gAutoExchange = cl.exchange;
    run.gAutoOption = cl.option;
    run.gDownloadOnly = cl.downloadOnly;

    // 5./6. Database paths and data folders of NSE, BSE, F&O and MCX; NCDEX's slot stays empty.
    for (int i = kNSE; i <= kMCX; ++i) {
        run.gDatabasePath[static_cast<size_t>(i)] = ReadSettingValue(run, ExchangeAt(i).databaseSetting);
        run.gDataFolder[static_cast<size_t>(i)] = program + sep + ExchangeAt(i).dataFolder;
    }
    run.gDatabasePath[kNCDEX].clear();
    run.gDataFolder[kNCDEX].clear();
}

}  // namespace modLedrovo
