#pragma once
// The interactive start with the windows of this build's toolkit (or none).
#include <string>

namespace modLedrovo {

// Runs the main window until it is closed; the exit status.
int RunInteractive(int argc, char** argv, const std::string& argText);

}  // namespace modLedrovo
