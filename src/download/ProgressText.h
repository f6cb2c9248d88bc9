#pragma once
// Pure rules behind the progress window: the ">" bar and the log lines echoed in automatic mode.
#include <cstddef>
#include <string>
#include <vector>

namespace ledrovo {

// Length of the ">" bar: the whole percentage, halved and rounded halves-to-even; not clamped.
int ProgressBarLength(long progress, long maxProgress);
std::string ProgressBar(long progress, long maxProgress);

// The lines that an append of `appended` characters finished in `log` (the log after the append):
// from the start of the line the append began in up to its last CR LF, without the line ends.
std::vector<std::string> FinishedLines(const std::string& log, std::size_t appended);

}  // namespace ledrovo
