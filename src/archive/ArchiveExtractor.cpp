/*
 * Unpacks a ZIP archive with libarchive. ExtractArchive checks the archive and the target folder,
 * then opens the file through ArchiveFile's read, seek and skip callbacks and walks the headers
 * one by one. Each header goes to MemberWriter, which vets the stored name with SafeRelative and
 * writes a folder, a hard link (as a copy), a symbolic link or a file; files go through
 * WriteMember into a temporary file and are renamed into place. Progress counts what was written
 * and keeps the first problem, which Outcome turns into the result. Passwords come from
 * ArchivePasswords through AskPassphrase, with Context holding them for libarchive.
 */
#include "archive/ArchiveExtractor.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <list>
#include <optional>

#include "base/Paths.h"
#include "base/TempFile.h"
#include "platform/System.h"

namespace fs = std::filesystem;

namespace ledrovo {
namespace {

// State handed to libarchive's passphrase callback. given is a std::list because its elements
// never move when another is added, so every c_str pointer already returned to libarchive stays
// valid for the whole extraction.
struct Context {
    ArchivePasswords& passwords;
    std::string member;
    std::list<std::string> given;  // libarchive keeps the pointers we hand it
};

// Returning nullptr tells libarchive there is no passphrase to try. The answer sits in a stack
// buffer, so it is copied into given before its pointer is returned.
const char* AskPassphrase(struct archive*, void* data) {
    auto* ctx = static_cast<Context*>(data);
    char buffer[kPasswordBufferSize];
    if (ctx->passwords.Ask(buffer, kPasswordBufferSize) != 0) return nullptr;
    ctx->given.emplace_back(buffer);
    return ctx->given.back().c_str();
}

// A stored name as a path below the folder: relative, no ".." step, no drive. Names from
// archives made on other systems may use backslashes between folders.
std::optional<fs::path> SafeRelative(std::string name) {
    // Backslashes become slashes first, so that "a\..\b" is checked step by step like "a/../b".
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty() || name.front() == '/') return std::nullopt;
    // Refuses a drive prefix such as "C:x", which would not be relative on Windows.
    if (name.size() >= 2 && name[1] == ':') return std::nullopt;
    fs::path rel;
    std::size_t start = 0;
    // The loop runs one step past the last slash, so the final step is checked too. Example:
    // "a/./b/" gives the steps "a", ".", "b" and "", so rel is "a/b"; "x/../y" gives nullopt; "./"
    // gives an empty path, which the caller skips.
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        const std::string step = name.substr(start, slash - start);
        if (step == ".." || platform::IsReservedName(step)) return std::nullopt;
        if (!step.empty() && step != ".") rel /= PathOf(step);
        start = slash + 1;
    }
    return rel;
}

// Names as UTF-8. Where libarchive cannot give UTF-8 (on Windows it converts through the ANSI code
// page, which lacks most letters), its wide form is converted here.
std::string EntryName(struct archive_entry* e) {
    // Prefers libarchive's UTF-8 name, then converts the wide name, and falls back to the narrow
    // name only when neither exists.
    if (const char* n = archive_entry_pathname_utf8(e)) return n;
    if (const wchar_t* n = archive_entry_pathname_w(e)) return platform::WideToUtf8(n);
    if (const char* n = archive_entry_pathname(e)) return n;
    return {};
}

std::string LinkTarget(struct archive_entry* e) {
    if (const char* n = archive_entry_symlink_utf8(e)) return n;
    if (const wchar_t* n = archive_entry_symlink_w(e)) return platform::WideToUtf8(n);
    if (const char* n = archive_entry_symlink(e)) return n;
    return {};
}

enum class WriteStatus { Ok, ReadFailed, WriteFailed };

// Writes the current member's data. On any failure the temporary file is removed, so a target
// never holds part of a member. A failing fclose also counts as a write failure, because buffered
// bytes may not have reached the file.
WriteStatus WriteMember(struct archive* a, const fs::path& target) {
    fs::path temp;
    std::FILE* out = CreateTemporaryBeside(target, temp);
    if (!out) return WriteStatus::WriteFailed;
    WriteStatus status = WriteStatus::Ok;
    char buffer[65536];
    for (;;) {
        const la_ssize_t got = archive_read_data(a, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {  // a warning here is a failed check (CRC): the data is not trustworthy
            status = WriteStatus::ReadFailed;
            break;
        }
        if (std::fwrite(buffer, 1, static_cast<size_t>(got), out) != static_cast<size_t>(got)) {
            status = WriteStatus::WriteFailed;
            break;
        }
    }
    if (std::fclose(out) != 0 && status == WriteStatus::Ok) status = WriteStatus::WriteFailed;
    std::error_code ec;
    if (status == WriteStatus::Ok) {
        if (!platform::RenameOver(temp, target, ec)) status = WriteStatus::WriteFailed;
    }
    if (status != WriteStatus::Ok) fs::remove(temp, ec);
    return status;
}

// Creates the link under a temporary name and renames it over the target, so an existing file of
// that name is replaced.
bool WriteLink(const fs::path& target, const std::string& linkTo) {
    const fs::path temp = TemporaryNameBeside(target);
    std::error_code ec;
    fs::create_symlink(linkTo, temp, ec);
    if (ec) return false;
    fs::rename(temp, target, ec);
    if (ec) fs::remove(temp, ec);
    return !ec;
}

// The archive read from a file opened by its UTF-8 name (a narrow name would be read in the ANSI
// code page on Windows), with seeking, which the ZIP reader needs to see the central directory
// (where links and other member types are recorded).
struct ArchiveFile {
    std::FILE* file = nullptr;
    char buffer[65536];

    // The block handed back is this object's own buffer, which stays valid until the next read;
    // fread returning 0 marks the end of the data.
    static la_ssize_t Read(struct archive*, void* data, const void** block) {
        auto* self = static_cast<ArchiveFile*>(data);
        *block = self->buffer;
        return static_cast<la_ssize_t>(std::fread(self->buffer, 1, sizeof self->buffer, self->file));
    }
    static la_int64_t Seek(struct archive*, void* data, la_int64_t offset, int whence) {
        const auto position = platform::SeekFile(static_cast<ArchiveFile*>(data)->file, offset, whence);
        return position < 0 ? ARCHIVE_FATAL : position;
    }
    // Reports either the full request as skipped or 0, which tells libarchive that nothing was
    // skipped.
    static la_int64_t Skip(struct archive*, void* data, la_int64_t request) {
        return platform::SeekFile(static_cast<ArchiveFile*>(data)->file, request, SEEK_CUR) < 0 ? 0 : request;
    }
};

// When archive_read_open1 fails, f.file is left open, and the caller closes it.
int OpenArchive(struct archive* a, ArchiveFile& f, const fs::path& path) {
    f.file = platform::OpenForReading(path);
    if (!f.file) return ARCHIVE_FATAL;
    archive_read_set_read_callback(a, &ArchiveFile::Read);
    archive_read_set_seek_callback(a, &ArchiveFile::Seek);
    archive_read_set_skip_callback(a, &ArchiveFile::Skip);
    archive_read_set_callback_data(a, &f);
    return archive_read_open1(a);
}

using Kind = ExtractFailure::Kind;

// The members written so far and the first problem met, which names the failure.
struct Progress {
    int written = 0;
    std::optional<ExtractFailure> problem;

    // Only the first problem is kept. Example: a refused member followed by a write failure is
    // reported as Refused.
    void Note(Kind kind, const std::string& reason) {
        if (!problem) problem = ExtractFailure{kind, reason, 0};
    }
    // The count is copied into the failure so the caller still learns how many members were
    // written.
    ExtractResult Outcome() {
        if (!problem) return ExtractStats{written};
        problem->written = written;
        return FailWith(std::move(*problem));
    }
};

// One member of the archive: a folder, a second name of an earlier member, a link or a file.
class MemberWriter {
public:
    MemberWriter(struct archive* a, const fs::path& root, Progress& p) : m_a(a), m_root(root), m_p(p) {}

    // The name is checked before anything is created, so no folder is made outside root. Hard
    // links are tested before the file type, and any type other than folder, link or regular file
    // (a device, a FIFO) is refused.
    void Write(struct archive_entry* entry, const std::string& member) {
        const std::optional<fs::path> rel = SafeRelative(member);
        if (!rel) return Refuse("member leaves the folder: " + member);
        if (rel->empty()) return;  // "./" and the like
        const fs::path target = m_root / *rel;
        const auto type = archive_entry_filetype(entry);
        if (type == AE_IFDIR) return Folder(target);
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec) return Skip(Kind::WriteFailed, "cannot create " + TextOf(target.parent_path()));
        if (const char* hard = archive_entry_hardlink(entry)) return HardLink(target, hard, member);
        if (type == AE_IFLNK) return SymLink(target, LinkTarget(entry), member);
        if (type != AE_IFREG) return Refuse("not a file: " + member);
        File(entry, target, member);
    }

private:
    // Refusing also skips the member's data, so the next header can be read.
    void Refuse(const std::string& why) { Skip(Kind::Refused, why); }
    void Skip(Kind kind, const std::string& why) {
        m_p.Note(kind, why);
        archive_read_data_skip(m_a);
    }
    void Written() {
        ++m_p.written;
        archive_read_data_skip(m_a);
    }

    void Folder(const fs::path& target) {
        std::error_code ec;
        fs::create_directories(target, ec);
        if (ec) return Skip(Kind::WriteFailed, "cannot create " + TextOf(target));
        Written();
    }

    // A second name of an earlier member: a copy, and only from inside the folder.
    void HardLink(const fs::path& target, const std::string& from, const std::string& member) {
        // The source must already exist, written by an earlier member; otherwise the copy fails
        // and is noted as WriteFailed.
        const std::optional<fs::path> rel = SafeRelative(from);
        if (!rel || rel->empty()) return Refuse("link leaves the folder: " + member);
        std::error_code ec;
        fs::copy_file(m_root / *rel, target, fs::copy_options::overwrite_existing, ec);
        if (ec) return Skip(Kind::WriteFailed, "cannot write " + TextOf(target));
        Written();
    }

    // Only links that point down into the folder: no absolute target, no ".." step, so no chain of
    // links can lead out of it either.
    void SymLink(const fs::path& target, const std::string& to, const std::string& member) {
        const std::optional<fs::path> down = SafeRelative(to);
        // SafeRelative checks a slash form of the target, but the link is created from the raw
        // text, so a target containing a backslash is refused outright.
        if (!down || down->empty() || to.find('\\') != std::string::npos)
            return Refuse("link leaves the folder: " + member + " -> " + to);
        if (!WriteLink(target, to)) return Skip(Kind::WriteFailed, "cannot write " + TextOf(target));
        Written();
    }

    void File(struct archive_entry* entry, const fs::path& target, const std::string& member) {
        // Only a member that reached its place is counted. A read failure on an encrypted member
        // is put down to a missing or wrong password; any other read failure carries libarchive's
        // error text.
        switch (WriteMember(m_a, target)) {
            case WriteStatus::Ok:
                ++m_p.written;
                break;
            case WriteStatus::WriteFailed:
                m_p.Note(Kind::WriteFailed, "cannot write " + TextOf(target));
                break;
            case WriteStatus::ReadFailed:
                if (archive_entry_is_data_encrypted(entry))
                    m_p.Note(Kind::NoPassword, "no password for " + member);
                else
                    m_p.Note(Kind::Damaged,
                             member + ": " + (archive_error_string(m_a) ? archive_error_string(m_a) : "damaged"));
                break;
        }
    }

    struct archive* m_a;
    const fs::path& m_root;
    Progress& m_p;
};

}  // namespace

// root is made absolute and normalized so that every target built from a vetted relative name lies
// below it.
ExtractResult ExtractArchive(const std::string& archivePath, const std::string& folder, ArchivePasswords& passwords) {
    std::error_code ec;
    if (!fs::is_regular_file(PathOf(archivePath), ec))
        return FailWith(ExtractFailure{Kind::MissingArchive, "no archive " + archivePath, 0});
    const fs::path root = fs::absolute(PathOf(folder), ec).lexically_normal();
    fs::create_directories(root, ec);
    if (ec || !fs::is_directory(root, ec)) return FailWith(ExtractFailure{Kind::WriteFailed, "no folder " + folder, 0});

    Context ctx{passwords, {}, {}};
    struct archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    // The passphrase callback is set before the archive is opened, so it is already in place when
    // an encrypted member is read.
    archive_read_set_passphrase_callback(a, &ctx, AskPassphrase);
    ArchiveFile file;
    if (OpenArchive(a, file, PathOf(archivePath)) != ARCHIVE_OK) {
        const std::string why = archive_error_string(a) ? archive_error_string(a) : "cannot read";
        archive_read_free(a);
        if (file.file) std::fclose(file.file);
        return FailWith(ExtractFailure{Kind::NotAnArchive, archivePath + ": " + why, 0});
    }
    Progress progress;
    MemberWriter writer(a, root, progress);
    for (;;) {
        struct archive_entry* entry = nullptr;
        const int h = archive_read_next_header(a, &entry);
        if (h == ARCHIVE_EOF) break;
        // Warnings let the walk go on; a failed or fatal header ends it, and members already
        // written are kept.
        if (h < ARCHIVE_WARN) {
            progress.Note(Kind::Damaged, archive_error_string(a) ? archive_error_string(a) : "damaged archive");
            break;
        }
        ctx.member = EntryName(entry);
        writer.Write(entry, ctx.member);
    }
    archive_read_free(a);
    std::fclose(file.file);
    return progress.Outcome();
}

// An empty answer sets m_skip, so every later call returns 1 without asking. The buffer is zeroed
// and at most n - 1 bytes are copied, so the text always ends in NUL; with n = 81, a 100-character
// answer keeps its first 80.
int ArchivePasswords::Ask(char* p, int n) {
    if (m_skip) return 1;
    const std::string answer = m_ask ? m_ask() : std::string();
    if (answer.empty()) {
        m_skip = true;
        return 1;
    }
    if (!p || n <= 0) return 1;
    std::memset(p, 0, static_cast<size_t>(n));
    std::memcpy(p, answer.data(), std::min(answer.size(), static_cast<size_t>(n - 1)));
    return 0;
}

}  // namespace ledrovo
