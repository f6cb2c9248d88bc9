#pragma once
// Start-up: data folders, first-run settings and the command line, into the run state.
#include <cstdint>
#include <optional>
#include <string>

#include "base/RunState.h"

namespace modLedrovo {

struct CommandLine {
    bool autoMode = false;
    std::int16_t exchange = 0;
    std::int16_t option = 0;
    bool downloadOnly = false;
};

// Splits at every single blank and reads the tokens by position.
CommandLine ParseCommandLine(const std::string& argText);
// The argument text as one string: the arguments joined by single blanks.
std::string ArgumentText(int argc, char** argv);

// Steps 1 to 6 of the start: folders beside the program, settings, command line, run state.
void InitRunState(ledrovo::RunState& run, const std::string& argText);

// Integer value of a stored number (blanks around it ignored) when it lies within low..high;
// text that is no number, or a number outside that range, counts as absent (nullopt).
std::optional<std::int16_t> NumberValue(const std::string& text, int low, int high);

}  // namespace modLedrovo
