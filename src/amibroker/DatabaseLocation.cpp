/*
 * Probes the charting program at start-up and handles the database button, both working on
 * run.gDatabasePath indexed by exchange. ProbeAmiBroker connects through Process and, when the
 * program answers, fills the selected exchange's path from databasepath if it is still empty,
 * stores it in that exchange's setting, shows it and closes an instance started for the probe.
 * When the program does not answer, it puts the window into its error state. AmiErrorClick reads
 * the caption the probe left to choose between the help text and the folder browser.
 */
#include "amibroker/DatabaseLocation.h"

#include <stdexcept>

#include "amibroker/Process.h"
#include "base/Exchanges.h"
#include "base/Prompts.h"
#include "base/Text.h"
#include "settings/modRegister.h"

namespace amibroker {
namespace {
using ledrovo::Answer;
using ledrovo::Buttons;
using ledrovo::Icon;
using ledrovo::Upper;

// Bounds-checked access to one exchange's path; the reference lets the caller fill the stored path
// in place. An index IsExchange rejects throws out_of_range instead of reading past the array.
std::string& DatabasePathOf(ledrovo::RunState& run, int exchange) {
    if (!ledrovo::IsExchange(exchange)) throw std::out_of_range("exchange index");
    return run.gDatabasePath[static_cast<size_t>(exchange)];
}
}  // namespace

std::string AmiBrokerHelpText() {
    const std::string cr = "\r";
    // Lines are joined by a lone carriage return, and two in a row make a blank line.
    return "AmiBroker Error!!! .. Try Following instruction" + cr + cr + "1. Is Amibroker Software installed?" + cr +
           "2. If AmiBroker is installed then whether broker.exe file exist in AmiBroker Installed folder? "
           "(Usually exist 'C:\\Program Files\\AmiBroker' folder)" +
           cr + "3. If Broker.exe exist then try to reinstall" + cr + "4. Do not rename Broker.exe to other name" + cr +
           cr + "Even if you are facing problem then please contact at " + ledrovo::kSupportEmail + cr + cr +
           "THANK YOU" + cr + "Quentarix [QUENTAR]";
}

void ProbeAmiBroker(ledrovo::RunState& run, IAmiWindow& window) {
    Process::ConnectAmiBroker(run);
    if (run.gAmiAvailable) {
        std::string& path = DatabasePathOf(run, run.gExchange);
        // Only an empty path is asked from the program; a path already stored is kept and just
        // shown.
        if (path.empty()) {
            if (!run.gAmiBroker) throw platform::AutomationError("no automation object");
            const platform::Variant answer = run.gAmiBroker->Invoke("databasepath");
            // A non-string answer is kept as its dump text rather than failing the probe.
            path = answer.is_string() ? answer.get<std::string>() : answer.dump();
            // The selected exchange's own setting: writing NSE's while BSE is selected would
            // overwrite the NSE database the user chose.
            modRegister::WriteSettingValue(run, ledrovo::ExchangeAt(run.gExchange).databaseSetting, path);
        }
        window.SetDatabaseLabel(path);
        // Runs after databasepath, since that call needs the object while a started instance is
        // still up.
        Process::CloseStartedAmiBroker(run);
        // AmiErrorClick compares this caption with kErrorCaption to pick the folder browser over
        // the help text.
        window.SetAmiErrorCaption(kFolderCaption);
    } else {
        window.SetAmiErrorCaption(kErrorCaption);
        window.SetExportEnabled(false);
        window.SetDatabaseLabel("Error! AmiBroker not installed");
    }
}

void AmiErrorClick(ledrovo::RunState& run, IAmiWindow& window) {
    // The caption the probe left decides the branch: after a failed probe the button only shows
    // help.
    if (window.AmiErrorCaption() == kErrorCaption) {
        run.Prompts().MsgBox(AmiBrokerHelpText(), Buttons::OK, Icon::Information, "AmiBroker Error!");
        return;
    }
    const int ex = run.gExchange;
    // An exchange index out of range ends the click without any change.
    if (!ledrovo::IsExchange(ex)) return;
    const std::string path = run.Prompts().BrowseForFolder("C:\\");
    // A cancelled browse returns an empty path and leaves the label and the stored path as they
    // were.
    if (path.empty()) return;
    window.SetDatabaseLabel(path);

    // NSE, BSE and F&O remember their database; MCX and NCDEX keep theirs in memory only.
    if (ex <= ledrovo::kFO) {
        const ledrovo::ExchangeInfo& row = ledrovo::ExchangeAt(ex);
        const std::string title = std::string("Default Database for ") + row.name + "?";
        // Compared upper-cased, so the same folder in other letter case asks nothing: earlier
        // "C:\DATA" and picked "c:\data" leave question empty and fall through to the assignment
        // below.
        const std::string earlier = Upper(run.gDatabasePath[static_cast<size_t>(ex)]);
        std::string question;
        if (earlier.empty())
            question = "The database location is : " + path + "\r\n" + "Do you want to set this database for " +
                       row.name + "?";
        else if (Upper(path) != earlier)
            question = std::string("Earlier database location for ") + row.name + " is : " + earlier + "\r\n" +
                       "You have selected New Database." + "\r\n" + "Do you want to set new database for " + row.name +
                       "?";
        if (!question.empty()) {
            question += std::string("\r\n") + "\r\n" + "Press YES to set new database location and continue exporting";
            // Any answer but Yes restores the label to the stored path and returns, so neither the
            // setting nor gDatabasePath changes.
            if (run.Prompts().MsgBox(question, Buttons::YesNo, Icon::Question, title) != Answer::Yes) {
                window.SetDatabaseLabel(run.gDatabasePath[static_cast<size_t>(ex)]);
                return;
            }
            modRegister::WriteSettingValue(run, row.databaseSetting, window.DatabaseLabel());
        }
    }
    // The path goes through the label both ways, so the label and the stored path end equal.
    run.gDatabasePath[static_cast<size_t>(ex)] = window.DatabaseLabel();
    window.SetDatabaseLabel(run.gDatabasePath[static_cast<size_t>(ex)]);
}

}  // namespace amibroker
