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
constexpr char kOiBase[] = "https://nsearchives.nseindia.com/archives/equities/mto/MTO_";
constexpr char kOiEnding[] = ".DAT";
constexpr char kLotAddress[] = "https://nsearchives.nseindia.com/content/fo/fo_mktlots.csv";

constexpr Date kEver = Date::min();
const Date kCommonFrom = MakeDate(2024, 7, 8);

const std::vector<DaySource> kNseSources = {
    {kEver, "https://nsearchives.nseindia.com/content/historical/EQUITIES/{yyyy}/{MMM}/cm{ddMMMyyyy}bhav.csv.zip",
     "cm{ddMMMyyyy}bhav.csv.zip", nullptr, nullptr, SourceKind::Zip, SourceLayout::Old},
    {kCommonFrom, "https://nsearchives.nseindia.com/content/cm/BhavCopy_NSE_CM_0_0_0_{yyyymmdd}_F_0000.csv.zip",
     "BhavCopy_NSE_CM_0_0_0_{yyyymmdd}_F_0000.csv.zip", nullptr, nullptr, SourceKind::Zip, SourceLayout::Common},
};
const std::vector<DaySource> kBseSources = {
    {kEver, "https://www.bseindia.com/download/BhavCopy/Equity/EQ{ddmmyy}_CSV.ZIP", "eq{ddmmyy}_csv.zip",
     "eq{ddmmyy}.csv", "eq{ddmmyy}.csv", SourceKind::Zip, SourceLayout::Old},
    {kCommonFrom, "https://www.bseindia.com/download/BhavCopy/Equity/BhavCopy_BSE_CM_0_0_0_{yyyymmdd}_F_0000.CSV",
     "BhavCopy_BSE_CM_0_0_0_{yyyymmdd}_F_0000.CSV", nullptr, "eq{ddmmyy}.csv", SourceKind::PlainCsv,
     SourceLayout::Common},
};
const std::vector<DaySource> kFoSources = {
    {kEver, "https://nsearchives.nseindia.com/content/historical/DERIVATIVES/{yyyy}/{MMM}/fo{ddMMMyyyy}bhav.csv.zip",
     "fo{ddMMMyyyy}bhav.csv.zip", nullptr, "fo{ddMMMyyyy}bhav.csv", SourceKind::Zip, SourceLayout::Old},
    {kCommonFrom, "https://nsearchives.nseindia.com/content/fo/BhavCopy_NSE_FO_0_0_0_{yyyymmdd}_F_0000.csv.zip",
     "BhavCopy_NSE_FO_0_0_0_{yyyymmdd}_F_0000.csv.zip", nullptr, "fo{ddMMMyyyy}bhav.csv", SourceKind::Zip,
     SourceLayout::Common},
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

const std::vector<DaySource>& DaySources(Exchange exchange) {
    static const std::vector<DaySource> kNone;
    switch (Profile(exchange).dayFile) {
        case DayFileFormat::NseEquity:
            return kNseSources;
        case DayFileFormat::BseEquity:
            return kBseSources;
        case DayFileFormat::NseFo:
            return kFoSources;
        case DayFileFormat::None:
            break;
    }
    return kNone;
}

DayFile DayFileFor(Exchange exchange, Date d, const std::string& dataFolder) {
    const DaySource* chosen = nullptr;
    for (const auto& s : DaySources(exchange))
        if (s.from <= d) chosen = &s;
    if (!chosen) return {};
    DayFile f;
    f.address = Expand(chosen->address, d);
    f.localPath = dataFolder + kNameSeparator + Expand(chosen->localName, d);
    if (chosen->memberName)
        f.memberPath = dataFolder + kNameSeparator + Expand(chosen->memberName, d);
    else
        f.memberPath = chosen->kind == SourceKind::Zip ? WithoutZipEnding(f.localPath) : f.localPath;
    f.dayFilePath =
        chosen->dayFileName ? dataFolder + kNameSeparator + Expand(chosen->dayFileName, d) : DayFilePath(dataFolder, d);
    f.kind = chosen->kind;
    f.layout = chosen->layout;
    return f;
}

std::string OpenInterestAddress(Date d) {
    return kOiBase + FormatDate(d, "ddmmyyyy") + kOiEnding;
}

std::string LotFileAddress() {
    return kLotAddress;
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
