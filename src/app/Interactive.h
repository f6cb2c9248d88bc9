#pragma once
// The interactive start with the windows of this build's toolkit (or none).
#include "app/SystemServices.h"

namespace ledrovo {

// Shows the main window until the program ends; the exit status. start gives the services once the
// toolkit has made its prompts.
int RunInteractive(int argc, char** argv, const StartServices& start);

}  // namespace ledrovo
