#include "download/DaySources.h"

#include <filesystem>

#include "base/Exchanges.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "convert/FileNames.h"

namespace ledrovo {
namespace {
namespace fs = std::filesystem;

constexpr char kZipEnding[] = ".zip";

const Date kCommonFrom = MakeDate(2024, 7, 8);
const Date kOldLast = MakeDate(2024, 7, 5);

// The names a day's file takes, by the exchange's day-file reader and layout; date forms in braces,
// {MMM} in capitals giving JUL.
struct DayNames {
    DayFileFormat format;
    SourceLayout layout;
    const char* localName;  // the fetched file in the data folder
    // The CSV in the archive; none: the archive's name without ".zip" (or the fetched file itself when
    // it is not zipped).
    const char* memberName;
    // The file the exchange's converter reads; none for NSE, whose day file is named like every
    // per-date file.
    const char* dayFileName;
    SourceKind kind;
};

const DayNames kDayNames[] = {
    {DayFileFormat::NseEquity, SourceLayout::Old, "cm{ddMMMyyyy}bhav.csv.zip", nullptr, nullptr, SourceKind::Zip},
    {DayFileFormat::NseEquity, SourceLayout::Common, "BhavCopy_NSE_CM_0_0_0_{yyyymmdd}_F_0000.csv.zip", nullptr,
     nullptr, SourceKind::Zip},
    {DayFileFormat::BseEquity, SourceLayout::Old, "eq{ddmmyy}_csv.zip", "eq{ddmmyy}.csv", "eq{ddmmyy}.csv",
     SourceKind::Zip},
    {DayFileFormat::BseEquity, SourceLayout::Common, "BhavCopy_BSE_CM_0_0_0_{yyyymmdd}_F_0000.CSV", nullptr,
     "eq{ddmmyy}.csv", SourceKind::PlainCsv},
    {DayFileFormat::NseFo, SourceLayout::Old, "fo{ddMMMyyyy}bhav.csv.zip", nullptr, "fo{ddMMMyyyy}bhav.csv",
     SourceKind::Zip},
    {DayFileFormat::NseFo, SourceLayout::Common, "BhavCopy_NSE_FO_0_0_0_{yyyymmdd}_F_0000.csv.zip", nullptr,
     "fo{ddMMMyyyy}bhav.csv", SourceKind::Zip},
};

// Every {pattern} replaced by d in that pattern; "MMM" written in capitals asks for a capital month.
std::string Expand(const std::string& text, Date d) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
        if (close == std::string::npos) {
            out += text[i];
            continue;
        }
        const std::string pattern = text.substr(i + 1, close - i - 1);
        out += FormatDate(d, pattern, pattern.find("MMM") != std::string::npos);
        i = close;
    }
    return out;
}

// The one member the exchanges' archives hold is named like the archive without its ending.
std::string WithoutZipEnding(const std::string& path) {
    const std::string_view ending = kZipEnding;
    return path.size() >= ending.size() ? path.substr(0, path.size() - ending.size()) : path;
}

}  // namespace

Date CommonLayoutFrom() {
    return kCommonFrom;
}

Date OldLayoutLast() {
    return kOldLast;
}

DayFile DayFileFor(Exchange exchange, Date d, const std::string& dataFolder) {
    const ExchangeProfile& profile = Profile(exchange);
    const SourceLayout layout = d >= kCommonFrom ? SourceLayout::Common : SourceLayout::Old;
    const DayNames* names = nullptr;
    for (const DayNames& n : kDayNames)
        if (n.format == profile.dayFile && n.layout == layout) names = &n;
    if (!names) return {};
    DayFile f;
    f.section = std::string(layout == SourceLayout::Common ? profile.commonDaySection : profile.oldDaySection);
    f.localPath = dataFolder + kNameSeparator + Expand(names->localName, d);
    if (names->memberName)
        f.memberPath = dataFolder + kNameSeparator + Expand(names->memberName, d);
    else
        f.memberPath = names->kind == SourceKind::Zip ? WithoutZipEnding(f.localPath) : f.localPath;
    f.dayFilePath =
        names->dayFileName ? dataFolder + kNameSeparator + Expand(names->dayFileName, d) : DayFilePath(dataFolder, d);
    f.kind = names->kind;
    f.layout = layout;
    return f;
}

std::string FindFileNoCase(const std::string& path) {
    std::error_code ec;
    const fs::path p = PathOf(path);
    if (fs::exists(p, ec)) return path;
    const std::string wanted = Lower(TextOf(p.filename()));
    for (fs::directory_iterator it(p.parent_path(), ec), end; !ec && it != end; it.increment(ec))
        if (Lower(TextOf(it->path().filename())) == wanted) return TextOf(it->path());
    return path;
}

}  // namespace ledrovo
