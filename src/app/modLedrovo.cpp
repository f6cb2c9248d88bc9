#include "app/modLedrovo.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <filesystem>

#include "app/Prompts.h"
#include "settings/modRegister.h"

namespace modLedrovo {
namespace fs = std::filesystem;
using modRegister::ReadSettingValue;
using modRegister::WriteSettingValue;

namespace {
std::string g_programFolder;

std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

CommandLine ParseCommandLine(const std::string& argText) {
    std::vector<std::string> tokens;
    if (!argText.empty()) {
        size_t start = 0;
        while (true) {
            const auto blank = argText.find(' ', start);
            tokens.push_back(argText.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
            if (blank == std::string::npos) break;
            start = blank + 1;
        }
    }
    auto token = [&](size_t pos) -> std::string {
        return pos < tokens.size() ? Upper(modRegister::Trim(tokens[pos])) : std::string();
    };
    CommandLine cl;
    if (token(0) != "AUTO") return cl;
    cl.autoMode = true;
    const std::string ex = token(1);
    cl.exchange = ex == "BSE" ? kBSE : ex == "F&O" ? kFO : kNSE;
    const std::string opt = token(2);
    cl.option = opt == "EODONLY" ? kEodOnly : opt == "INDICESONLY" ? kIndicesOnly : opt == "EXPORTONLY" ? kExportOnly : kEodAndIndices;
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

const std::vector<std::string>& DataFolderNames() {
    static const std::vector<std::string> kNames = {"NSEFiles", "BSEFiles", "MCXFiles", "NCDFiles", "F&OFiles"};
    return kNames;
}

std::string DataFolderName(int exchange) {
    switch (exchange) {
    case kNSE: return "NSEFiles";
    case kBSE: return "BSEFiles";
    case kFO: return "F&OFiles";
    case kMCX: return "MCXFiles";
    default: return {};
    }
}

std::string ProgramFolder() {
    if (g_programFolder.empty()) {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        g_programFolder = ec ? fs::current_path().string() : exe.parent_path().string();
    }
    return g_programFolder;
}

void SetProgramFolderForTesting(const std::string& folder) { g_programFolder = folder; }

std::optional<std::int16_t> NumberValue(const std::string& text, int low, int high) {
    const std::string t = modRegister::Trim(text);
    int value = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || ptr != t.data() + t.size() || value < low || value > high) return std::nullopt;
    return static_cast<std::int16_t>(value);
}

void InitRunState(const std::string& argText) {
    const std::string program = ProgramFolder();
    const char sep = fs::path::preferred_separator;

    // 1. Data folders beside the program.
    for (const auto& name : DataFolderNames()) {
        const fs::path folder = program + sep + name;
        std::error_code ec;
        if (fs::is_directory(folder, ec)) continue;
        fs::create_directory(folder, ec);
        if (ec)
            ledrovo::Prompts().MsgBox("The data folder \"" + folder.string() + "\" could not be created: " +
                                          ec.message() + ".\r\nFiles of this exchange cannot be stored.",
                                      ledrovo::Buttons::OK, ledrovo::Icon::Exclamation, "Ledrovo");
    }

    // 2./3. First run or a later one.
    gSettingsBusy = true;
    if (ReadSettingValue("DefaultExchange").empty()) {
        for (const char* name : {"NSEDatabase", "BSEDatabase", "MCXDatabase", "NCDDatabase", "F&ODatabase",
                                 "DefaultExchange", "SwapBSECode"})
            WriteSettingValue(name, "");
        WriteSettingValue("OptionData", "0");
        gExchange = kNoExchangeChosen;
        gSwapBSECode = 0;
    } else {
        // A hand-edited value that is no exchange index counts as never chosen: the main window
        // asks again instead of indexing the per-exchange arrays with it. The other settings stay.
        gExchange = NumberValue(ReadSettingValue("DefaultExchange"), kNSE, kNCDEX).value_or(kNoExchangeChosen);
        gOptionData = NumberValue("0" + ReadSettingValue("OptionData"), 0, 1).value_or(0);
        if (!NumberValue(ReadSettingValue("SwapBSECode"), 0, 1)) WriteSettingValue("SwapBSECode", "0");
        gSwapBSECode = NumberValue(ReadSettingValue("SwapBSECode"), 0, 1).value_or(0);
    }
    gSettingsBusy = false;

    // 4. Command line.
    const CommandLine cl = ParseCommandLine(argText);
    gAutoMode = cl.autoMode;
    gAutoExchange = cl.exchange;
    gAutoOption = cl.option;
    gDownloadOnly = cl.downloadOnly;

    // 5./6. Database paths and data folders; slot 4 stays empty.
    const char* const kDbSettings[] = {"NSEDatabase", "BSEDatabase", "F&ODatabase", "MCXDatabase"};
    for (int i = 0; i < 4; ++i) gDatabasePath[i] = ReadSettingValue(kDbSettings[i]);
    gDatabasePath[4].clear();
    for (int i = 0; i < 4; ++i) gDataFolder[i] = program + sep + DataFolderName(i);
    gDataFolder[4].clear();
}

std::string CheckWeekday(const ledrovo::IMainControls& controls) {
    std::string answer;
    const ledrovo::Date to = controls.ToDate();
    for (ledrovo::Date d = controls.FromDate(); d <= to; d += std::chrono::days{1}) {
        const int wd = ledrovo::WeekdayNumber(d);
        if (controls.AllowWeekday() || (wd != 1 && wd != 7)) answer = "OK";
    }
    return answer.empty() ? "Weekday" : answer;
}

void ResetRunState() {
    gAutoMode = false;
    gAutoExchange = 0;
    gAutoOption = 0;
    gDownloadOnly = false;
    gExchange = 0;
    gSwapBSECode = 0;
    gOptionData = 0;
    for (auto& s : gDatabasePath) s.clear();
    for (auto& s : gDataFolder) s.clear();
    gSettingsBusy = false;
    gStopRequested = false;
    gWatchdogTicks = 0;
    gAmiAvailable = false;
    gRunFailed = false;
}

}  // namespace modLedrovo
