#pragma once
// What every start does before its windows or its unattended run: the data folders and the
// settings of a first start.
#include <string>

#include "services/Services.h"

namespace ledrovo {

// Where the data folders lie: beside the program, where a portable program folder keeps them; an
// installed program's folder is not the user's to write, so then the user's data folder.
std::string ChooseDataRoot(const Folders& folders);

// Chooses the data root (into services.folders.dataRoot), makes the data folders that are missing
// (a folder that cannot be made is named in a message), and writes the empty settings of a first
// start, or puts right a stored Swap BSE Code that is neither 0 nor 1.
void Startup(Services& services);

}  // namespace ledrovo
