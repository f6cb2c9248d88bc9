/*
 * Scans a saved exchange page line by line for the first link to a daily file and makes it
 * absolute. GetBhavCopyLink applies that scan to a page file and then deletes the file.
 */
#include "convert/McxLink.h"

#include <fstream>

#include "base/Paths.h"
#include "convert/FileNames.h"

namespace ledrovo {
namespace {
constexpr std::string_view kMarker = "../BhavCopyDatewiseFiles";
constexpr std::string_view kCsv = ".csv";
}  // namespace

std::string FindBhavCopyLink(std::istream& page) {
    std::string line;
    while (ReadLine(page, line)) {
        const auto at = line.find(kMarker);
        if (at == std::string::npos || at == 0) continue;
        const auto csv = line.find(kCsv, at);
        if (csv == std::string::npos) continue;
        // The text from the marker through the first ".csv" after it is kept. Each "../" in it is
        // replaced by kMcxBaseAddress, so the base address comes before "BhavCopyDatewiseFiles".
        return ReplaceAll(std::string_view(line).substr(at, csv + kCsv.size() - at), "../", kMcxBaseAddress);
    }
    return {};
}

Result<std::string> GetBhavCopyLink(const std::string& path) {
    std::string link;
    {
        std::ifstream page(PathOf(path), std::ios::binary);
        if (!page) return Fail("cannot open " + path);
        link = FindBhavCopyLink(page);
        if (page.bad()) return Fail("cannot read " + path);
    }
    DeleteIfExists(path);
    return link;
}

}  // namespace ledrovo
