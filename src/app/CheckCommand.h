#pragma once
// ledrovo CHECK <NSE|BSE|F&O>: every source of every kind of file the exchange uses asked once, one
// line each, so that a user whose downloads broke sees which addresses still answer. Nothing is kept
// or imported and no window is shown.
#include <iosfwd>

#include "app/CommandLine.h"
#include "services/Services.h"

namespace ledrovo {

// Prints a line per source to out as it answers, then a summary. 0 when every source answered with a
// good file, 1 when any did not, 2 when nothing was asked (the table of sources cannot be read, or no
// folder to work in).
int RunSourceCheck(const CheckCommand& command, const Services& services, std::ostream& out);

}  // namespace ledrovo
