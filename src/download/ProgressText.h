#pragma once
// Pure rules behind the progress window: the ">" bar and the log lines echoed in automatic mode.
#include <cstddef>
#include <string>
#include <vector>

namespace ledrovo {

// Length of the ">" bar: the whole percentage, halved and rounded halves-to-even; not clamped.
int ProgressBarLength(long progress, long maxProgress);
std::string ProgressBar(long progress, long maxProgress);

// Lines of the log that are final and not yet echoed after echoed characters; advances echoed.
// A line is final once the next one has begun (its status can no longer be replaced), or when
// all is set (the run has ended).
std::vector<std::string> FinalLines(const std::string& log, std::size_t& echoed, bool all);

}  // namespace ledrovo
