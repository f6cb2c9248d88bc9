/*
 * Runs the CHECK command. It reads the source table, makes a scratch folder, has CheckSources ask
 * each source once, and prints one line per answer and then a summary whose counts set the exit
 * code.
 */
#include "app/CheckCommand.h"

#include <filesystem>
#include <ostream>

#include "base/Paths.h"
#include "base/TempFile.h"
#include "download/DaySources.h"
#include "download/SourceCheck.h"
#include "sources/SourceTable.h"
#include "transfer/HttpTransfer.h"

namespace ledrovo {
namespace fs = std::filesystem;

int RunSourceCheck(const CheckCommand& command, const Services& services, std::ostream& out) {
    const auto loaded = LoadSources(services.folders.program, services.folders.dataRoot);
    // An unreadable table returns 2 before any folder is made.
    if (!loaded) {
        out << "Sources not read: " << loaded.error() << "\n";
        return 2;
    }
    for (const std::string& note : loaded->notes) out << note << "\n";

    // The replies land in a folder of their own beside the data folders, removed at the end.
    const fs::path scratch = TemporaryNameBeside(PathOf(services.folders.dataRoot) / "check");
    std::error_code ec;
    // create_directories also returns false when the folder already exists, so that case ends with
    // 2 as well.
    if (!fs::create_directories(scratch, ec)) {
        out << "No folder to check in: " << TextOf(scratch) << ": " << ec.message() << "\n";
        return 2;
    }
    const Exchange exchange = command.exchange;
    const std::string dataFolder = DataFolderPath(services.folders.dataRoot, exchange);
    const Date today = services.today();
    out << "Sources of " << Profile(exchange).token << " for "
        << FormatDate(LastSessionBefore(exchange, dataFolder, today), "dd-mm-yyyy") << " (the old layout's for "
        << FormatDate(OldLayoutLast(), "dd-mm-yyyy") << ")\n";
    // Flushed before the slow transfers so that the heading shows at once.
    out.flush();

    TransferPacing pacing;  // the polite pace of a run
    HttpTransfer transfer(pacing);
    int asked = 0, failed = 0;
    // The callback runs once per answer, counting it and printing its line right away.
    CheckSources(exchange, loaded->table, transfer, today, dataFolder, TextOf(scratch), [&](const SourceAnswer& a) {
        ++asked;
        if (!a.ok) ++failed;
        out << AnswerLine(a) << "\n";
        out.flush();
    });
    // Removed whatever the answers were; a removal error goes into ec and is not reported.
    fs::remove_all(scratch, ec);
    if (failed == 0)
        out << "Every source answered with a good file (" << asked << ")\n";
    else
        out << failed << " of " << asked << " sources did not answer with a good file\n";
    // For example, 3 failures of 10 give 1; with no failures the result is 0, even when no source
    // was asked at all.
    return failed == 0 ? 0 : 1;
}

}  // namespace ledrovo
