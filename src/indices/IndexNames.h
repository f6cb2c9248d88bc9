#pragma once
// Every index an exchange's daily index file names: a list shipped with the program, replaced in the
// exchange's data folder by the names of the newest day file a run has read.
#include <map>
#include <string>
#include <vector>

#include "base/Dates.h"
#include "base/Exchanges.h"

namespace ledrovo {

// One daily index file as read: upper-cased index name -> the quote after the symbol
// ("DDMMYYYY,open,high,low,close,volume"), and the names as the file spells them, in file order.
struct IndexDayQuotes {
    std::map<std::string, std::string> byName;
    std::vector<std::string> names;
};

// The names of the newest daily index file known for NSE or BSE: the list RememberIndexNames kept in
// dataFolder, else the list shipped with the program. Empty for the other exchanges.
std::vector<std::string> DailyFileIndexNames(Exchange exchange, const std::string& dataFolder);

// Keeps the names of the day file of day as dataFolder's list, unless the list kept there is of that
// day or a later one. A name that could not be a setting's name (a line break, "=", brackets, over
// 100 characters) is left out. False when the list cannot be written.
bool RememberIndexNames(const std::string& dataFolder, Date day, const std::vector<std::string>& names);

// Where that list lies: its day ("dd-mm-yyyy") on the first line, then one name a line.
std::string IndexNamesPath(const std::string& dataFolder);

}  // namespace ledrovo
