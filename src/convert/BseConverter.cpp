#include "convert/BseConverter.h"

#include <memory>
#include <vector>

#include "convert/FileNames.h"

namespace ledrovo {
namespace {
constexpr std::string_view kImportHeader = "SYMBOL,FULLNAME,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN";
constexpr std::string_view kMetastockHeader = "<Ticker>,<Name>,<Per>,<Date>,<Open>,<High>,<Low>,<Close>,<Vol>";
// Codes from here on are not equity scrips.
constexpr double kFirstNonEquityCode = 600000;
}  // namespace

Result<> ConvertBseStream(std::istream& day, Date tradeDate, std::ostream& import, std::ostream* metastock,
                          const ConvertOptions& options, IDayRows* rows) {
    const std::string dateText = FormatDate(tradeDate, kBseDatePattern);
    const std::string msDateText = FormatDate(tradeDate, kFileDatePattern);
    std::string line, out, msOut;
    std::vector<std::string_view> f;
    size_t number = 0;

    while (ReadLine(day, line) && !line.empty()) {
        ++number;
        if (line.compare(0, 7, "SC_CODE") == 0) {
            WriteRecord(import, kImportHeader);
            if (metastock) WriteRecord(*metastock, kMetastockHeader);
            continue;
        }
        SplitView(line, ',', f);
        if (f.size() < 12) return Fail("line " + std::to_string(number) + " has fewer than 12 fields");

        const bool codeAsSymbol = options.codeAsSymbol;
        const std::string_view symbol = codeAsSymbol ? f[0] : f[1];
        const std::string_view fullName = codeAsSymbol ? f[1] : f[0];
        const auto code = ParseNumber(f[0]);
        if (!code)
            return Fail("line " + std::to_string(number) + ": scrip code \"" + std::string(f[0]) +
                        "\" is not a number");
        const bool imported = *code < kFirstNonEquityCode;
        // CLOSE is field 7, PREVCLOSE field 9.
        if (rows) rows->Row({symbol, {}, f[7], f[9], {}, imported});
        if (!imported) continue;

        out.clear();
        out.append(symbol);
        out += ',';
        out.append(fullName);
        out += ',';
        out += dateText;
        for (const int i : {4, 5, 6, 7, 11}) {
            out += ',';
            out.append(f[i]);
        }
        WriteRecord(import, out);
        if (metastock) {
            msOut.clear();
            msOut.append(symbol);
            msOut += ',';
            msOut.append(fullName);
            msOut += ",D,";
            msOut += msDateText;
            for (const int i : {4, 5, 6, 7, 11}) {
                msOut += ',';
                msOut.append(f[i]);
            }
            WriteRecord(*metastock, msOut);
        }
    }
    if (day.bad()) return Fail("cannot read the day file");
    if (!import || (metastock && !*metastock)) return Fail("cannot write the output");
    return {};
}

Result<> ConvertBseDayFile(const std::string& dayFile, const std::string& importFile, Date tradeDate,
                           const ConvertOptions& options, IDayRows* rows) {
    return ConvertDayFile(dayFile, importFile,
                          options.createMetastock ? MetastockPathFromImportFile(importFile) : std::string(),
                          [&](std::istream& day, ConvertOutputs& out) {
                              return ConvertBseStream(day, tradeDate, out.import, out.metastock, options, rows);
                          });
}

}  // namespace ledrovo
