#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/posix/SettingsFile.h"
#include "settings/modRegister.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

using namespace modRegister;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::UseSettingsIn(dir); }
    TempDir dir;
    testsupport::ScriptedPrompts prompts;
};
}  // namespace

TEST_F(SettingsTest, AbsentReadsEmptyWithoutMessage) {
    EXPECT_EQ(ReadSettingValue("NSEDatabase"), "");
    WriteSettingValue("Other", "x");
    EXPECT_EQ(ReadSettingValue("NSEDatabase"), "");
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(SettingsTest, NamesTakenLiterallyAndMatchedWithoutCase) {
    const char* names[] = {"F&ODatabase", "S&P CNX NIFTY", "^BSESN", "CNX NIFTY JUNIOR"};
    for (const char* n : names) WriteSettingValue(n, std::string("v-") + n);
    for (const char* n : names) EXPECT_EQ(ReadSettingValue(n), std::string("v-") + n);
    EXPECT_EQ(ReadSettingValue("s&p cnx nifty"), "v-S&P CNX NIFTY");
    WriteSettingValue("f&odatabase", "new");
    EXPECT_EQ(ReadSettingValue("F&ODatabase"), "new");
    // One line per name: rewriting in other letter case replaces, never duplicates.
    const std::string file = ReadFile(dir / "settings.ini");
    EXPECT_EQ(file.find("F&ODatabase=new\n"), file.rfind("=new\n") - std::string("F&ODatabase").size());
}

TEST_F(SettingsTest, WritesTrimmedAndEmptyIsLegal) {
    WriteSettingValue("NSEDatabase", "   /home/trader/db nse  ");
    EXPECT_EQ(ReadSettingValue("NSEDatabase"), "/home/trader/db nse");
    WriteSettingValue("NSEDatabase", "");
    EXPECT_EQ(ReadSettingValue("NSEDatabase"), "");
    EXPECT_NE(ReadFile(dir / "settings.ini").find("NSEDatabase=\n"), std::string::npos);
}

TEST_F(SettingsTest, HandEditedFileIsRead) {
    WriteFile(dir / "settings.ini", "# comment\r\nDefaultExchange=1\r\nNSEDatabase= C:=x \r\n");
    EXPECT_EQ(ReadSettingValue("DefaultExchange"), "1");
    EXPECT_EQ(ReadSettingValue("NSEDatabase"), " C:=x ");  // the name ends at the first "="
    WriteSettingValue("SwapBSECode", "0");
    EXPECT_EQ(ReadFile(dir / "settings.ini"), "# comment\nDefaultExchange=1\nNSEDatabase= C:=x \nSwapBSECode=0\n");
}

TEST_F(SettingsTest, QueryValueDataByType) {
    struct Fake : ISettingsBackend {
        StoredValue v;
        long rc = 0;
        long Query(const std::string&, StoredValue& out) override { out = v; return rc; }
        bool Set(const std::string&, const std::string&) override { return true; }
    } fake;
    std::string out = "stale";
    fake.v = {StoredValue::Type::Text, std::string("abc\0def", 7), 0};
    EXPECT_EQ(QueryValueData(fake, "x", out), 0);
    EXPECT_EQ(out, "abc");
    fake.v = {StoredValue::Type::Number, "", 42};
    EXPECT_EQ(QueryValueData(fake, "x", out), 0);
    EXPECT_EQ(out, "42");
    fake.v = {StoredValue::Type::Other, "ignored", 0};
    EXPECT_EQ(QueryValueData(fake, "x", out), -1);
    EXPECT_EQ(out, "");
    fake.rc = 2;
    EXPECT_EQ(QueryValueData(fake, "x", out), 2);
}

TEST_F(SettingsTest, UnwritableStoreShowsRegcnkAndKeepsOldValue) {
    if (geteuid() == 0) {
        // root ignores permissions: make the folder a file instead.
        SetBackend(std::make_unique<SettingsFile>(dir / "blocker" / "settings.ini"));
        WriteFile(dir / "blocker", "not a folder");
    } else {
        WriteSettingValue("NSEDatabase", "old");
        chmod(dir.str().c_str(), 0500);
    }
    EXPECT_FALSE(WriteSettingValue("NSEDatabase", "new"));
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(prompts.shown[0].title, "Ehh  Error!");
    EXPECT_EQ(prompts.shown[0].text.rfind("Error! in REGCNK, please inform ", 0), 0u);
    EXPECT_EQ(prompts.shown[0].icon, ledrovo::Icon::Exclamation);
    chmod(dir.str().c_str(), 0700);
    EXPECT_NE(ReadSettingValue("NSEDatabase"), "new");
}

TEST_F(SettingsTest, UnreadableStoreReadsEmptyAndIsNotOverwritten) {
    std::filesystem::create_directory(dir / "settings.ini");  // a folder where the file should be
    EXPECT_EQ(ReadSettingValue("DefaultExchange"), "");
    EXPECT_FALSE(WriteSettingValue("DefaultExchange", "0"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "settings.ini"));
}

// A scheduled run and the open window store values at the same moment: each write must keep
// what the other process stored in between.
TEST_F(SettingsTest, TwoProcessesWritingAtOnceKeepEveryValue) {
    constexpr int kWriters = 2, kNames = 60;
    auto name = [](int writer, int i) { return "P" + std::to_string(writer) + "-" + std::to_string(i); };
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    pid_t pids[kWriters];
    for (int w = 0; w < kWriters; ++w) {
        pids[w] = fork();
        ASSERT_GE(pids[w], 0);
        if (pids[w] == 0) {
            close(start[1]);
            char c;
            (void)!read(start[0], &c, 1);  // both begin when the parent closes the pipe
            SettingsFile file(dir / "settings.ini");
            int failed = 0;
            for (int i = 0; i < kNames; ++i)
                if (!file.Set(name(w, i), "value " + name(w, i))) ++failed;
            _exit(failed == 0 ? 0 : 1);
        }
    }
    close(start[0]);
    close(start[1]);
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    int lost = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kNames; ++i)
            if (ReadSettingValue(name(w, i)) != "value " + name(w, i)) ++lost;
    EXPECT_EQ(lost, 0);
    // No temporary file is left beside the settings.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "settings.ini");
        ++files;
    }
    EXPECT_EQ(files, 1);
}
