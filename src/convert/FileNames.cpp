/*
 * Builds each per-date and fixed path in a data folder from the constants in the header. Output
 * paths are derived from a day file's or an import file's name by text replacement. The date part
 * uses kFileDatePattern, so the download, the converters and the export all produce the same name
 * for one date. The expiry tag list is split once and then shared.
 */
#include "convert/FileNames.h"

#include "base/Text.h"

namespace ledrovo {

const std::vector<std::string>& ExpiryTags() {
    // A function-local static is split on the first call, and every later call returns the same
    // vector, so a caller may keep the reference it gets.
    static const std::vector<std::string> tags = Split(kExpiryTags, ',');
    return tags;
}

namespace {
// Folder, separator, date, ending: folder "fo", 7 Mar 2011 and ".csv" give "fo" + separator +
// "20110307.csv".
std::string InFolder(const std::string& folder, Date d, const char* ending) {
    std::string path = folder;
    path += kNameSeparator;
    path += FormatDate(d, kFileDatePattern);
    path += ending;
    return path;
}
}  // namespace

std::string DayFilePath(const std::string& dataFolder, Date d) {
    return InFolder(dataFolder, d, kDayFileEnding);
}
std::string ImportFilePath(const std::string& dataFolder, Date d) {
    return InFolder(dataFolder, d, kImportSuffix);
}
std::string MetastockFilePath(const std::string& dataFolder, Date d) {
    return InFolder(dataFolder, d, kMetastockEnding);
}
std::string OpenInterestFilePath(const std::string& dataFolder, Date d) {
    return InFolder(dataFolder, d, kOpenInterestEnding);
}
std::string LotFilePath(const std::string& dataFolder) {
    return dataFolder + kNameSeparator + kLotFileName;
}
std::string IndexFilePath(const std::string& dataFolder) {
    return dataFolder + kNameSeparator + kIndexFileName;
}
std::string TempQuotesFilePath(const std::string& dataFolder) {
    return dataFolder + kNameSeparator + kTempQuotesFileName;
}

std::string ImportPathFromDayFile(const std::string& dayFile) {
    return ReplaceAll(dayFile, kDayFileEnding, kImportSuffix);
}
std::string MetastockPathFromDayFile(const std::string& dayFile) {
    return ReplaceAll(dayFile, kDayFileEnding, kMetastockEnding);
}
std::string OpenInterestPathFromDayFile(const std::string& dayFile) {
    return ReplaceAll(dayFile, kDayFileEnding, kOpenInterestEnding);
}
std::string MetastockPathFromImportFile(const std::string& importFile) {
    // "20110307.txt" becomes "20110307MS.txt", the same name MetastockPathFromDayFile gives for
    // "20110307.csv".
    return ReplaceAll(importFile, kImportSuffix, kMetastockEnding);
}

}  // namespace ledrovo
