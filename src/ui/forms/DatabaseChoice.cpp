/*
 * Supplies the help text for the database button and the question that confirms a newly browsed
 * database folder. The result tells the caller whether to adopt the folder, and the stored setting
 * changes only on Yes.
 */
#include "ui/forms/DatabaseChoice.h"

#include "base/Exchanges.h"
#include "base/Text.h"

namespace ledrovo {

std::string BrokerHelpText() {
    // cr is a std::string so that each + has a string operand, since two string literals cannot be
    // added to each other.
    const std::string cr = "\r";
    return "AmiBroker Error!!! .. Try Following instruction" + cr + cr + "1. Is Amibroker Software installed?" + cr +
           "2. If AmiBroker is installed then whether broker.exe file exist in AmiBroker Installed folder? "
           "(Usually exist 'C:\\Program Files\\AmiBroker' folder)" +
           cr + "3. If Broker.exe exist then try to reinstall" + cr + "4. Do not rename Broker.exe to other name" + cr +
           cr + "Even if you are facing problem then please contact at " + kSupportEmail + cr + cr + "THANK YOU" + cr +
           "Quentarix [QUENTAR]";
}

bool ConfirmDatabaseFolder(IPrompts& prompts, const SettingsStore& settings, Exchange exchange,
                           const std::string& earlier, const std::string& chosen) {
    // NSE, BSE and F&O remember their database; MCX and NCDEX keep theirs in memory only.
    const ExchangeProfile& profile = Profile(exchange);
    // An exchange that is not served gets true at once, with nothing asked and nothing stored.
    if (!profile.served) return true;
    const std::string name(profile.token);
    const std::string title = "Default Database for " + name + "?";
    // Case is ignored: an earlier c:\db and a chosen C:\DB ask nothing. A different folder is
    // asked about, with the earlier one shown upper-cased.
    const std::string shownEarlier = Upper(earlier);
    std::string question;
    if (shownEarlier.empty())
        question =
            "The database location is : " + chosen + "\r\n" + "Do you want to set this database for " + name + "?";
    else if (Upper(chosen) != shownEarlier)
        question = std::string("Earlier database location for ") + name + " is : " + shownEarlier + "\r\n" +
                   "You have selected New Database." + "\r\n" + "Do you want to set new database for " + name + "?";
    if (question.empty()) return true;  // the same folder: nothing asked, nothing stored
    question += std::string("\r\n") + "\r\n" + "Press YES to set new database location and continue exporting";
    // Any answer but Yes leaves the stored setting as it was.
    if (prompts.MsgBox(question, Buttons::YesNo, Icon::Question, title) != Answer::Yes) return false;
    settings.SetDatabaseFolder(exchange, chosen);
    return true;
}

}  // namespace ledrovo
