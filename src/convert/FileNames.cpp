#include "convert/FileNames.h"

namespace ledrovo {

const std::vector<std::string>& ExpiryTags() {
    static const std::vector<std::string> tags = [] {
        std::vector<std::string> out;
        std::string_view rest = kExpiryTags;
        for (;;) {
            const auto comma = rest.find(',');
            out.emplace_back(rest.substr(0, comma));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        return out;
    }();
    return tags;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    if (from.empty()) return std::string(text);
    size_t pos = 0;
    for (;;) {
        const auto hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text, pos);
    return out;
}

namespace {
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
    return ReplaceAll(importFile, kImportSuffix, kMetastockEnding);
}

}  // namespace ledrovo
