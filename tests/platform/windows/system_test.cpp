// The platform's RenameOver: a move over a file, retried while the target is held open.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "WinTestSupport.h"

using namespace wintest;

namespace {
// The folder name as UTF-8 bytes; tests join it onto paths and later compare it with names read
// back from the disk, so it has to survive both directions unchanged.
const std::string kUnicodeFolder =
    "D\xC4\x81ta \xC3\x9Cn\xC3\xAF"
    "code";  // "Dāta Ünïcode"

// Every test starts with the source holding "new" and the target holding "old", so the target's
// content shows which file won.
class RenameOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(from, "new");
        WriteFile(to, "old");
    }
    // An open handle to the target as another program holds it: reading, without delete sharing.
    HANDLE Hold() {
        // Without FILE_SHARE_DELETE, renaming over this file fails while the handle stays open.
        // The caller owns the handle and must close it. INVALID_HANDLE_VALUE means the open
        // failed, and the tests assert against it.
        return CreateFileW(to.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    // Declared before the paths because members are initialized in order: from and to are built
    // from dir.
    TempFolder dir;
    fs::path from = dir / "index.csv.part", to = dir / "index.csv";
};
}  // namespace

// A move, not a copy: the target takes the new content and the source no longer exists.
TEST_F(RenameOverTest, ReplacesTheTarget) {
    std::error_code ec;
    ASSERT_TRUE(platform::RenameOver(from, to, ec)) << ec.message();
    EXPECT_EQ(ReadFile(to), "new");
    EXPECT_FALSE(fs::exists(from));
}

TEST_F(RenameOverTest, ReadOnlyTargetIsReplaced) {
    // The read-only attribute would block an ordinary replace; RenameOver must still put the new
    // content in place.
    ASSERT_TRUE(SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_READONLY));
    std::error_code ec;
    ASSERT_TRUE(platform::RenameOver(from, to, ec)) << ec.message();
    EXPECT_EQ(ReadFile(to), "new");
}

// The handle stays open for the whole call, so every retry meets the same block and RenameOver has
// to give up and report it.
TEST_F(RenameOverTest, TargetHeldOpenFailsCleanly) {
    HANDLE holder = Hold();
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    std::error_code ec;
    const bool replaced = platform::RenameOver(from, to, ec);
    // Closed before the checks so that, once the test ends, the temporary folder can delete the
    // target.
    CloseHandle(holder);
    EXPECT_FALSE(replaced);
    // Either code can come back for a held file, so both are accepted; the raw value goes into the
    // failure message.
    EXPECT_TRUE(ec.value() == ERROR_ACCESS_DENIED || ec.value() == ERROR_SHARING_VIOLATION) << ec.value();
    // On failure both files keep their content: nothing was half moved.
    EXPECT_EQ(ReadFile(to), "old");
    EXPECT_EQ(ReadFile(from), "new");
}

// The holder is released 300 ms into the call, so this passes only if RenameOver keeps retrying
// for longer than that.
TEST_F(RenameOverTest, TargetReleasedShortlyAfterIsReplaced) {
    HANDLE holder = Hold();
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    std::thread release([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        CloseHandle(holder);
    });
    std::error_code ec;
    const bool replaced = platform::RenameOver(from, to, ec);
    // The join waits for the handle to close; a std::thread destroyed while still joinable would
    // terminate the program.
    release.join();
    EXPECT_TRUE(replaced) << ec.message();
    EXPECT_EQ(ReadFile(to), "new");
}

TEST_F(RenameOverTest, MissingSourceFails) {
    fs::remove(from);
    std::error_code ec;
    EXPECT_FALSE(platform::RenameOver(from, to, ec));
    // A missing source gives the file-not-found code and leaves the target alone.
    EXPECT_EQ(ec.value(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadFile(to), "old");
}

TEST(NonAsciiPathTest, FolderAndFilesByUtf8Names) {
    TempFolder dir;
    const fs::path folder = dir / kUnicodeFolder;
    ASSERT_TRUE(fs::create_directories(folder));
    const fs::path part = folder / Path("\xC3\xAFndex.csv.part"), file = folder / Path("\xC3\xAFndex.csv");
    // The content has multibyte characters and CR LF, and it must read back byte for byte, so
    // neither side translates text.
    WriteFile(part, "\xE2\x82\xB9 100\r\n");
    std::error_code ec;
    ASSERT_TRUE(platform::RenameOver(part, file, ec)) << ec.message();
    EXPECT_EQ(ReadFile(file), "\xE2\x82\xB9 100\r\n");
    std::vector<std::string> names;
    // The listing must hold exactly the one UTF-8 name, so no folder under a mangled name was
    // created alongside it.
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(Utf8(entry.path().filename()));
    EXPECT_EQ(names, std::vector<std::string>{kUnicodeFolder});
    // The wide name is what the system sees.
    EXPECT_NE(GetFileAttributesW((dir.path().native() + L"\\D\u0101ta \u00DCn\u00EFcode\\\u00EFndex.csv").c_str()),
              INVALID_FILE_ATTRIBUTES);
}

// A copied probe runs from a folder with a non-ASCII name and writes its own program folder to the
// report; the report must match that folder in UTF-8.
TEST(ProgramFolderTest, FolderOfTheRunningProgramInUtf8) {
    TempFolder dir;
    const fs::path folder = dir / ("Pr\xC3\xB8gram " + kUnicodeFolder);
    fs::create_directories(folder);
    fs::copy_file(Beside("platform_windows_probe.exe"), folder / "probe.exe");
    const fs::path report = dir / "report.txt";
    // A non-zero exit means the probe failed, and then the report would not be worth checking.
    ASSERT_EQ(RunProgram(Quoted(folder / "probe.exe") + L" " + Quoted(report)), 0);
    EXPECT_EQ(ReadFile(report), Utf8(folder) + "\n");
    EXPECT_EQ(platform::ProgramFolder(), Utf8(Beside("x").parent_path()));
    // No trailing backslash, so callers can append a separator and a name.
    EXPECT_NE(platform::ProgramFolder().back(), '\\');
}

TEST(LocalTodayTest, AgreesWithTheLocalCalendar) {
    std::string seen;
    // Two tries because midnight passing between time() and LocalToday() makes one mismatch
    // possible.
    for (int attempt = 0; attempt < 2; ++attempt) {  // once more if midnight passed in between
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_s(&local, &now);
        const std::chrono::year_month_day today{platform::LocalToday()};
        // tm_year counts from 1900 and tm_mon from 0, hence the shifts before comparing.
        const std::chrono::year_month_day expected{std::chrono::year(local.tm_year + 1900),
                                                   std::chrono::month(unsigned(local.tm_mon + 1)),
                                                   std::chrono::day(unsigned(local.tm_mday))};
        if (today == expected) return;
        // Both mismatches are kept for the failure message.
        seen += std::to_string(int(today.year())) + "-" + std::to_string(unsigned(today.month())) + "-" +
                std::to_string(unsigned(today.day())) + " vs " + std::to_string(local.tm_year + 1900) + "-" +
                std::to_string(local.tm_mon + 1) + "-" + std::to_string(local.tm_mday) + "; ";
    }
    // Reached only when both attempts disagreed.
    ADD_FAILURE() << "LocalToday differs from the local date: " << seen;
}
