#include "amibroker/DatabaseLocation.h"

#include <cctype>
#include <stdexcept>

#include "amibroker/Automation.h"
#include "amibroker/Process.h"
#include "app/Prompts.h"
#include "app/modLedrovo.h"
#include "settings/modRegister.h"

namespace amibroker {
namespace {
using ledrovo::Answer;
using ledrovo::Buttons;
using ledrovo::Icon;
using ledrovo::Prompts;

std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct ExchangeTexts {
    const char* setting;
    const char* name;
};
// Exchanges whose database is remembered; MCX and NCDEX keep theirs in memory only.
constexpr ExchangeTexts kRemembered[] = {{"NSEDatabase", "NSE"}, {"BSEDatabase", "BSE"}, {"F&ODatabase", "F&O"}};

std::string& DatabasePathOf(int exchange) {
    if (!modLedrovo::IsExchange(exchange)) throw std::out_of_range("exchange index");
    return modLedrovo::gDatabasePath[exchange];
}
}  // namespace

std::string AmiBrokerHelpText() {
    const std::string cr = "\r";
    return "AmiBroker Error!!! .. Try Following instruction" + cr + cr + "1. Is Amibroker Software installed?" + cr +
           "2. If AmiBroker is installed then whether broker.exe file exist in AmiBroker Installed folder? "
           "(Usually exist 'C:\\Program Files\\AmiBroker' folder)" +
           cr + "3. If Broker.exe exist then try to reinstall" + cr + "4. Do not rename Broker.exe to other name" + cr +
           cr + "Even if you are facing problem then please contact at " + ledrovo::kSupportEmail + cr + cr +
           "THANK YOU" + cr + "Quentarix [QUENTAR]";
}

void ProbeAmiBroker(IAmiWindow& window) {
    Process::ConnectAmiBroker();
    if (modLedrovo::gAmiAvailable) {
        std::string& path = DatabasePathOf(modLedrovo::gExchange);
        if (path.empty()) {
            if (!gAmiBroker) throw AutomationError("no automation object");
            const Variant answer = gAmiBroker->Invoke("databasepath");
            path = answer.is_string() ? answer.get<std::string>() : answer.dump();
            // The selected exchange's own setting: writing NSE's while BSE is selected would
            // overwrite the NSE database the user chose.
            static const char* const kSettings[] = {"NSEDatabase", "BSEDatabase", "F&ODatabase", "MCXDatabase",
                                                    "NCDDatabase"};
            modRegister::WriteSettingValue(kSettings[modLedrovo::gExchange], path);
        }
        window.SetDatabaseLabel(path);
        Process::CloseStartedAmiBroker();
        window.SetAmiErrorCaption(kFolderCaption);
    } else {
        window.SetAmiErrorCaption(kErrorCaption);
        window.SetExportEnabled(false);
        window.SetDatabaseLabel("Error! AmiBroker not installed");
    }
}

void AmiErrorClick(IAmiWindow& window) {
    if (window.AmiErrorCaption() == kErrorCaption) {
        Prompts().MsgBox(AmiBrokerHelpText(), Buttons::OK, Icon::Information, "AmiBroker Error!");
        return;
    }
    const int ex = modLedrovo::gExchange;
    if (!modLedrovo::IsExchange(ex)) return;
    const std::string path = Prompts().BrowseForFolder("C:\\");
    if (path.empty()) return;
    window.SetDatabaseLabel(path);

    if (ex <= modLedrovo::kFO) {
        const ExchangeTexts& row = kRemembered[ex];
        const std::string title = std::string("Default Database for ") + row.name + "?";
        const std::string earlier = Upper(modLedrovo::gDatabasePath[ex]);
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
            if (Prompts().MsgBox(question, Buttons::YesNo, Icon::Question, title) != Answer::Yes) {
                window.SetDatabaseLabel(modLedrovo::gDatabasePath[ex]);
                return;
            }
            modRegister::WriteSettingValue(row.setting, window.DatabaseLabel());
        }
    }
    modLedrovo::gDatabasePath[ex] = window.DatabaseLabel();
    window.SetDatabaseLabel(modLedrovo::gDatabasePath[ex]);
}

}  // namespace amibroker
