// Extraction of archives made here at run time.
#include "archive/ArchiveExtractor.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <random>

#include "support/TempDir.h"

namespace fs = std::filesystem;
using Kind = ledrovo::ExtractFailure::Kind;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// One archive entry to write: a regular file holding data, a folder when the name ends in '/', or
// a symbolic link to linkTo when that is set, in which case data is ignored.
struct Member {
    Member(std::string n, std::string d, std::string l = {})
        : name(std::move(n)), data(std::move(d)), linkTo(std::move(l)) {}
    std::string name;
    std::string data;
    std::string linkTo;  // a symbolic link when set
};

// Builds a zip through libarchive with the members in the given order; a non-empty password turns
// on traditional ZipCrypto encryption with that passphrase for every member. Each step is
// asserted, so a failure stops the calling test.
void MakeZip(const fs::path& zip, const std::vector<Member>& members, const std::string& password = {}) {
    struct archive* a = archive_write_new();
    ASSERT_EQ(archive_write_set_format_zip(a), ARCHIVE_OK);
    if (!password.empty()) {
        ASSERT_EQ(archive_write_set_options(a, "zip:encryption=zipcrypt"), ARCHIVE_OK);
        ASSERT_EQ(archive_write_set_passphrase(a, password.c_str()), ARCHIVE_OK);
    }
    ASSERT_EQ(archive_write_open_filename(a, zip.c_str()), ARCHIVE_OK);
    for (const Member& m : members) {
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.name.c_str());
        if (!m.linkTo.empty()) {
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_symlink(e, m.linkTo.c_str());
            archive_entry_set_perm(e, 0777);
        } else if (!m.name.empty() && m.name.back() == '/') {
            archive_entry_set_filetype(e, AE_IFDIR);
            archive_entry_set_perm(e, 0755);
        } else {
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, 0644);
            // Only regular files carry a size; folders and links are written as headers alone,
            // which is why data is written below only when non-empty.
            archive_entry_set_size(e, static_cast<la_int64_t>(m.data.size()));
        }
        ASSERT_EQ(archive_write_header(a, e), ARCHIVE_OK) << m.name;
        if (!m.data.empty()) {
            ASSERT_EQ(archive_write_data(a, m.data.data(), m.data.size()), static_cast<la_ssize_t>(m.data.size()));
        }
        archive_entry_free(e);
    }
    ASSERT_EQ(archive_write_close(a), ARCHIVE_OK);
    archive_write_free(a);
}

// Pseudo-random bytes from a fixed seed, so every run builds the same archive; such data barely
// compresses, so its stored form stays about n bytes long and byte offsets into the zip land
// inside it.
std::string Noise(std::size_t n) {
    std::mt19937 rng(7);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// Every file and folder under dir as a sorted relative path with '/' separators, so the tests
// compare whole trees without depending on the order of directory iteration.
std::vector<std::string> Tree(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        names.push_back(e.path().lexically_relative(dir).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs extraction into tmp/NSEFiles with a password source whose questions are answered from a
// queue and counted.
class UnzipTest : public ::testing::Test {
protected:
    // The answers the user types, one per question; no answer left: none typed.
    std::deque<std::string> answers;
    int asked = 0;
    // Each question counts once in asked; with the queue empty the answer is an empty string,
    // which the tests treat as nothing typed.
    ledrovo::ArchivePasswords passwords{[this] {
        ++asked;
        if (answers.empty()) return std::string();
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }};
    TempDir tmp;
    fs::path dest = tmp / "NSEFiles";
    fs::path zip = tmp / "day.zip";
    void SetUp() override { fs::create_directories(dest); }
    ledrovo::ExtractResult ExtractArchive(const fs::path& archive, const fs::path& folder) {
        return ledrovo::ExtractArchive(archive.string(), folder.string(), passwords);
    }
};

// Five members, one of each kind: a file replacing a longer one, an explicit folder, a nested
// file, a file whose folder has no entry of its own, and a link; written counts all five.
TEST_F(UnzipTest, WritesEveryMemberKeepingFoldersAndReplacingFiles) {
    WriteFile(dest / "cm07MAR2011bhav.csv", "old contents that are longer than the new ones");
    MakeZip(zip, {{"cm07MAR2011bhav.csv", "SYMBOL,SERIES\r\nABB,EQ\r\n"},
                  {"sub/", ""},
                  {"sub/deeper/x.csv", "x"},
                  {"implied/y.csv", "y"},
                  {"sub/here", "", "deeper/x.csv"}});

    const auto r = ExtractArchive(zip, dest);
    ASSERT_TRUE(r) << r.error().reason;
    EXPECT_EQ(r->written, 5);
    EXPECT_EQ(ReadFile(dest / "cm07MAR2011bhav.csv"), "SYMBOL,SERIES\r\nABB,EQ\r\n");
    EXPECT_EQ(ReadFile(dest / "sub/deeper/x.csv"), "x");
    EXPECT_EQ(ReadFile(dest / "implied/y.csv"), "y");
    // The link target deeper/x.csv resolves from the link's own folder sub, so reading it gives
    // x.csv's contents.
    EXPECT_EQ(ReadFile(dest / "sub/here"), "x");  // a link inside the folder
    EXPECT_EQ(asked, 0);                          // replaced without a question
    EXPECT_EQ(Tree(dest), (std::vector<std::string>{"cm07MAR2011bhav.csv", "implied", "implied/y.csv", "sub",
                                                    "sub/deeper", "sub/deeper/x.csv", "sub/here"}));
}

TEST_F(UnzipTest, MembersLeavingTheFolderAreRefusedAndTheRestWritten) {
    const fs::path absolute = tmp / "absolute.txt";
    // Seven members escape the folder by parent steps, an absolute path, a backslash separator or
    // a link target outside it; only good.csv stays inside.
    MakeZip(zip, {{"../outside.txt", "evil"},
                  {absolute.string(), "evil"},
                  {"sub/../../outside2.txt", "evil"},
                  {"..\\outside3.txt", "evil"},
                  {"up", "", "../"},
                  {"etc", "", "/etc"},
                  {"chain", "", "sub/../.."},
                  {"good.csv", "good"}});
    const auto r = ExtractArchive(zip, dest);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, Kind::Refused);
    // The reason names the first refused member in archive order.
    EXPECT_NE(r.error().reason.find("../outside.txt"), std::string::npos);
    EXPECT_EQ(r.error().written, 1);
    EXPECT_EQ(ReadFile(dest / "good.csv"), "good");
    EXPECT_EQ(Tree(dest), std::vector<std::string>{"good.csv"});
    // Checks the whole temporary folder, so nothing was written beside NSEFiles, not even
    // absolute.txt.
    EXPECT_EQ(Tree(tmp.path()), (std::vector<std::string>{"NSEFiles", "NSEFiles/good.csv", "day.zip"}));
}

TEST_F(UnzipTest, DamagedArchiveLeavesNoHalfWrittenMember) {
    const std::string big = Noise(400000);
    MakeZip(zip, {{"first.csv", "complete"}, {"big.csv", big}});
    WriteFile(dest / "big.csv", "from yesterday");
    const std::string whole = ReadFile(zip);
    // Cutting the zip in half ends it inside the 400000 noise bytes of big.csv and drops the
    // central directory, while first.csv stays whole.
    WriteFile(zip, whole.substr(0, whole.size() / 2));

    const auto r = ExtractArchive(zip, dest);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, Kind::Damaged);
    EXPECT_FALSE(r.error().reason.empty());
    EXPECT_EQ(ReadFile(dest / "big.csv"), "from yesterday");  // neither half of today's nor removed
    // No temporary file with .part in its name may remain after the failure.
    for (const std::string& name : Tree(dest)) EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

TEST_F(UnzipTest, CorruptedMemberDataIsNotKept) {
    const std::string data = Noise(20000);  // flip bytes in the middle of its stored data
    MakeZip(zip, {{"day.csv", data}});
    std::string bytes = ReadFile(zip);
    // The name appears in the member's local header just before its data, so 5000 bytes on lands
    // well inside the 20000 stored bytes; XOR with 0x5a changes every one of the ten.
    const std::size_t middle = bytes.find("day.csv") + 5000;
    for (std::size_t i = middle; i < middle + 10; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    WriteFile(zip, bytes);
    const auto r = ExtractArchive(zip, dest);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, Kind::Damaged) << r.error().reason;
    EXPECT_FALSE(fs::exists(dest / "day.csv"));
    EXPECT_TRUE(Tree(dest).empty());
}

TEST_F(UnzipTest, MissingOrForeignArchiveReportsFailure) {
    auto r = ExtractArchive(tmp / "nothing.zip", dest);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, Kind::MissingArchive);
    WriteFile(zip, "<html>The page you asked for is not here</html>");
    r = ExtractArchive(zip, dest);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, Kind::NotAnArchive);
    EXPECT_TRUE(Tree(dest).empty());
}

// Both archives share a password, but the first question goes unanswered.
TEST_F(UnzipTest, PasswordAskedOnceThenSkippedForTheProgramsLife) {
    MakeZip(zip, {{"a.csv", "secret a"}, {"b.csv", "secret b"}}, "pw");
    const fs::path zip2 = tmp / "second.zip";
    MakeZip(zip2, {{"c.csv", "secret c"}}, "pw");
    // No answer is typed.

    auto r = ExtractArchive(zip, dest);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, Kind::NoPassword);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(passwords.Skipping());

    r = ExtractArchive(zip2, dest);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, Kind::NoPassword);
    // The unanswered question puts the source into skipping, so the second archive fails at once
    // without a new prompt.
    EXPECT_EQ(asked, 1);  // not asked again
    EXPECT_TRUE(Tree(dest).empty());
}

TEST_F(UnzipTest, PasswordGivenOpensEveryProtectedMember) {
    MakeZip(zip, {{"a.csv", "secret a"}, {"b.csv", "secret b"}}, "pw");
    answers = {"pw"};
    const auto r = ExtractArchive(zip, dest);
    EXPECT_TRUE(r) << r.error().reason;
    EXPECT_EQ(asked, 1);  // the password serves the whole archive
    EXPECT_EQ(ReadFile(dest / "a.csv"), "secret a");
    EXPECT_EQ(ReadFile(dest / "b.csv"), "secret b");
}

// A buffer of 5 holds four characters and the terminator, so the eight typed characters are cut to
// "abcd"; an answer was given, so skipping stays off.
TEST_F(UnzipTest, LongPasswordIsCutToTheBuffer) {
    answers = {"abcdefgh"};
    char buffer[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(passwords.Ask(buffer, 5), 0);
    EXPECT_EQ(std::string(buffer), "abcd");
    EXPECT_FALSE(passwords.Skipping());
}

}  // namespace
