#pragma once
// The header of a day file checked before it is converted: a file whose header lacks a column its
// converter reads is refused with the column's name ("layout changed: no column TIMESTAMP"), before
// anything is written.
#include <string>

#include "base/Exchanges.h"
#include "base/Result.h"

namespace ledrovo {

// The first line of file as a header of format's old layout, or of the exchanges' common layout when
// common. A first line that is no header of that layout passes: the conversion judges it.
Result<> CheckDayFileColumns(const std::string& file, DayFileFormat format, bool common);

}  // namespace ledrovo
