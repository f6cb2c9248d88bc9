#pragma once
// A temporary folder holding the data folders of a run, and the run's today (7 March 2011 unless a
// test says otherwise): what a download run needs of its surroundings, without any window's services.
#include <filesystem>
#include <functional>
#include <string>

#include "base/Dates.h"
#include "base/Exchanges.h"
#include "support/TempDir.h"

namespace testsupport {

struct DataRoot {
    // The data folders, as the start-up makes them.
    void MakeDataFolders() const {
        for (const auto e : ledrovo::kAllExchanges) std::filesystem::create_directories(DataFolder(e));
    }
    std::string DataFolder(ledrovo::Exchange exchange) const { return ledrovo::DataFolderPath(program.str(), exchange); }

    TempDir program;
    std::function<ledrovo::Date()> today = [] { return ledrovo::MakeDate(2011, 3, 7); };
};

// An archive's password question nobody answers: no password.
inline std::string NoPassword() {
    return {};
}

}  // namespace testsupport
