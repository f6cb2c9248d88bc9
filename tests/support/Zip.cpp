/*
 * Builds ZIP archives with libarchive. MakeZip writes each member as a regular file with mode
 * 0644. ZipBytes writes an archive into a scratch folder and returns its bytes, or an empty string
 * when writing fails.
 */
#include "support/Zip.h"

#include <archive.h>
#include <archive_entry.h>

#include "support/TempDir.h"

namespace testsupport {

bool MakeZip(const std::filesystem::path& zip, const std::vector<std::pair<std::string, std::string>>& members,
             long long mtime) {
    struct archive* a = archive_write_new();
    bool ok =
        archive_write_set_format_zip(a) == ARCHIVE_OK && archive_write_open_filename(a, zip.c_str()) == ARCHIVE_OK;
    for (const auto& [name, data] : members) {
        // Once a step fails, the remaining members are skipped.
        if (!ok) break;
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        archive_entry_set_size(e, static_cast<la_int64_t>(data.size()));
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        // An mtime of 0 sets no date on the entry, leaving libarchive's own choice.
        if (mtime != 0) archive_entry_set_mtime(e, static_cast<time_t>(mtime), 0);
        ok = archive_write_header(a, e) == ARCHIVE_OK &&
             archive_write_data(a, data.data(), data.size()) == static_cast<la_ssize_t>(data.size());
        archive_entry_free(e);
    }
    // Close runs even after a failure so the handle is finished before it is freed; the result
    // stays false if any earlier step failed.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

std::string ZipBytes(const std::vector<std::pair<std::string, std::string>>& members, long long mtime) {
    TempDir dir;
    const auto path = dir / "made.zip";
    return MakeZip(path, members, mtime) ? ReadFile(path) : std::string();
}

}  // namespace testsupport
