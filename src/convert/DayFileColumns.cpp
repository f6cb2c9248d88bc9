/*
 * Reads only the first line of a day file and hands it to one column check: the common-layout
 * check when common is set, else the check of the format's own converter. A format of None checks
 * nothing.
 */
#include "convert/DayFileColumns.h"

#include <fstream>

#include "base/Paths.h"
#include "convert/BseConverter.h"
#include "convert/CommonLayout.h"
#include "convert/ConvertIO.h"
#include "convert/FoConverter.h"
#include "convert/NseConverter.h"

namespace ledrovo {

Result<> CheckDayFileColumns(const std::string& file, DayFileFormat format, bool common) {
    std::ifstream in(PathOf(file), std::ios::binary);
    std::string header;
    // A file that cannot be opened, or that has no first line, passes here and is not refused by
    // this check.
    if (!in || !ReadLine(in, header)) return Ok();
    switch (format) {
        case DayFileFormat::NseEquity:
            return common ? CheckCommonColumns(header, CommonFile::NseEquity) : CheckNseColumns(header);
        case DayFileFormat::BseEquity:
            return common ? CheckCommonColumns(header, CommonFile::BseEquity) : CheckBseColumns(header);
        case DayFileFormat::NseFo:
            return common ? CheckCommonColumns(header, CommonFile::NseFo) : CheckFoColumns(header);
        case DayFileFormat::None:
            break;
    }
    return Ok();
}

}  // namespace ledrovo
