#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/posix/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "support/TestServices.h"

using namespace ledrovo;
using platform::SettingsFile;
using platform::StoredValue;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {
// The settings as the program reads and writes them: through the run's store, a settings file in
// a folder of the test's own.
class SettingsTest : public ::testing::Test {
protected:
    std::string Read(const std::string& name) { return store().Read(name); }
    bool Write(const std::string& name, const std::string& text) { return store().Write(name, text).ok(); }
    SettingsStore store() {
        return SettingsStore(*t.services.settings,
                             [this](std::string_view label) { ShowErrorTrap(prompts, std::string(label)); });
    }

    testsupport::TestServices t;
    const TempDir& dir = t.config;
    testsupport::ScriptedPrompts& prompts = t.prompts;
};

// The settings file itself.
class SettingsFileTest : public ::testing::Test {
protected:
    // The stored text, or "<absent>" when the file delivers none.
    std::string Read(const std::string& name) {
        StoredValue v;
        if (file.Query(name, v) != 0) return "<absent>";
        EXPECT_EQ(v.type, StoredValue::Type::Text);
        return v.text;
    }

    TempDir dir;
    SettingsFile file{dir / "settings.ini"};
};
}  // namespace

TEST_F(SettingsTest, AbsentReadsEmptyWithoutMessage) {
    EXPECT_EQ(Read("NSEDatabase"), "");
    Write("Other", "x");
    EXPECT_EQ(Read("NSEDatabase"), "");
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(SettingsFileTest, NamesTakenLiterallyAndMatchedWithoutCase) {
    const char* names[] = {"F&ODatabase", "S&P CNX NIFTY", "^BSESN", "CNX NIFTY JUNIOR"};
    for (const char* n : names) EXPECT_TRUE(file.Set(n, std::string("v-") + n));
    for (const char* n : names) EXPECT_EQ(Read(n), std::string("v-") + n);
    EXPECT_EQ(Read("s&p cnx nifty"), "v-S&P CNX NIFTY");
    EXPECT_TRUE(file.Set("f&odatabase", "new"));
    EXPECT_EQ(Read("F&ODatabase"), "new");
    // One line per name: rewriting in other letter case replaces, never duplicates.
    const std::string file = ReadFile(dir / "settings.ini");
    EXPECT_EQ(file.find("F&ODatabase=new\n"), file.rfind("=new\n") - std::string("F&ODatabase").size());
}

TEST_F(SettingsTest, WritesTrimmedAndEmptyIsLegal) {
    EXPECT_TRUE(Write("NSEDatabase", "   /home/trader/db nse  "));
    EXPECT_EQ(Read("NSEDatabase"), "/home/trader/db nse");
    EXPECT_TRUE(Write("NSEDatabase", ""));
    EXPECT_EQ(Read("NSEDatabase"), "");
    EXPECT_NE(ReadFile(dir / "settings.ini").find("NSEDatabase=\n"), std::string::npos);
}

TEST_F(SettingsFileTest, HandEditedFileIsRead) {
    WriteFile(dir / "settings.ini", "# comment\r\nDefaultExchange=1\r\nNSEDatabase= C:=x \r\n");
    EXPECT_EQ(Read("DefaultExchange"), "1");
    EXPECT_EQ(Read("NSEDatabase"), " C:=x ");  // the name ends at the first "="
    EXPECT_TRUE(file.Set("SwapBSECode", "0"));
    // The lines read stay as they were, CR LF included, and the new one ends as they do.
    EXPECT_EQ(ReadFile(dir / "settings.ini"),
              "# comment\r\nDefaultExchange=1\r\nNSEDatabase= C:=x \r\nSwapBSECode=0\r\n");
}

// Writing one name leaves every other line as it was read, line end included: a value ending in CR
// reads the same before and after.
TEST_F(SettingsFileTest, WritingOneNameKeepsEveryOtherLineByteForByte) {
    struct Case {
        const char* name;
        std::string before, after;  // the file before and after Other=x is written
    };
    const Case cases[] = {
        {"crBeforeCrLf", "Name=1\r\r\n", "Name=1\r\r\nOther=x\r\n"},
        {"crBeforeLfAmongLfLines", "A=\nName=1\r\r\nB=2\n", "A=\nName=1\r\r\nB=2\nOther=x\n"},
        {"crAtTheEndWithoutLf", "Name=1\r\r", "Name=1\r\r\nOther=x\n"},
        {"writtenLineKeepsItsEnd", "Other=old\r\nName=1\r\r\n", "Other=x\r\nName=1\r\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "settings.ini", c.before);
        EXPECT_EQ(Read("Name"), "1\r");
        ASSERT_TRUE(file.Set("Other", "x"));
        EXPECT_EQ(Read("Name"), "1\r");
        EXPECT_EQ(Read("Other"), "x");
        EXPECT_EQ(ReadFile(dir / "settings.ini"), c.after);
    }
}

TEST(Settings, QueryValueDataByType) {
    struct Fake : platform::ISettingsBackend {
        StoredValue v;
        long rc = 0;
        long Query(const std::string&, StoredValue& out) override {
            out = v;
            return rc;
        }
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
    std::unique_ptr<SettingsFile> blocked;
    if (geteuid() == 0) {
        // root ignores permissions: make the folder a file instead.
        blocked = std::make_unique<SettingsFile>(dir / "blocker" / "settings.ini");
        t.services.settings = blocked.get();
        WriteFile(dir / "blocker", "not a folder");
    } else {
        Write("NSEDatabase", "old");
        chmod(dir.str().c_str(), 0500);
    }
    EXPECT_FALSE(Write("NSEDatabase", "new"));
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(prompts.shown[0].title, "Ehh  Error!");
    EXPECT_EQ(prompts.shown[0].text.rfind("Error! in REGCNK, please inform ", 0), 0u);
    EXPECT_EQ(prompts.shown[0].icon, ledrovo::Icon::Exclamation);
    chmod(dir.str().c_str(), 0700);
    EXPECT_NE(Read("NSEDatabase"), "new");
}

TEST_F(SettingsTest, UnreadableStoreReadsEmptyAndIsNotOverwritten) {
    std::filesystem::create_directory(dir / "settings.ini");  // a folder where the file should be
    EXPECT_EQ(Read("DefaultExchange"), "");
    EXPECT_FALSE(Write("DefaultExchange", "0"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "settings.ini"));
}

// A scheduled run and the open window store values at the same moment: each write must keep
// what the other process stored in between.
TEST_F(SettingsFileTest, TwoProcessesWritingAtOnceKeepEveryValue) {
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
            SettingsFile own(dir / "settings.ini");
            int failed = 0;
            for (int i = 0; i < kNames; ++i)
                if (!own.Set(name(w, i), "value " + name(w, i))) ++failed;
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
            if (Read(name(w, i)) != "value " + name(w, i)) ++lost;
    EXPECT_EQ(lost, 0);
    // No temporary file is left beside the settings.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "settings.ini");
        ++files;
    }
    EXPECT_EQ(files, 1);
}

// The waits for today's day file: a value that cannot be read falls back to the default rather than
// making a scheduled run wait for ever or not at all, and says so, naming the value; nothing stored
// is no complaint.
TEST_F(SettingsTest, RetryIntervalAndRetryUntil) {
    using std::chrono::minutes;
    using std::chrono::seconds;
    const seconds kInterval(900);
    const minutes kUntil(23 * 60 + 30);
    const std::string badInterval = " is not a number of seconds from 1 to 3600: 900 used";
    const std::string badUntil = " is not a time of day from 00:00 to 23:59: 23:30 used";
    const struct {
        std::string interval, until;
        seconds wantInterval;
        minutes wantUntil;
        std::string intervalComplaint, untilComplaint;
    } cases[] = {
        {"", "", kInterval, kUntil, "", ""},
        {"300", "19:45", seconds(300), minutes(19 * 60 + 45), "", ""},
        {" 60 ", " 7:05 ", seconds(60), minutes(7 * 60 + 5), "", ""},
        {"3600", "00:00", seconds(3600), minutes(0), "", ""},
        {"0", "24:00", kInterval, kUntil, "RetryInterval \"0\"" + badInterval, "RetryUntil \"24:00\"" + badUntil},
        {"3601", "19:60", kInterval, kUntil, "RetryInterval \"3601\"" + badInterval, "RetryUntil \"19:60\"" + badUntil},
        {"ten", "1945", kInterval, kUntil, "RetryInterval \"ten\"" + badInterval, "RetryUntil \"1945\"" + badUntil},
        {"-5", "19:4", kInterval, kUntil, "RetryInterval \"-5\"" + badInterval, "RetryUntil \"19:4\"" + badUntil},
        {"15m", "+9:30", kInterval, kUntil, "RetryInterval \"15m\"" + badInterval, "RetryUntil \"+9:30\"" + badUntil},
        // A hand-edited value stays on one short line of the log, cut between characters.
        {"1\t5", std::string(39, '9') + "\xC3\xA9" + "99", kInterval, kUntil, "RetryInterval \"1?5\"" + badInterval,
         "RetryUntil \"" + std::string(39, '9') + "\xC3\xA9\"..." + badUntil},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE('"' + c.interval + "\" \"" + c.until + '"');
        ASSERT_TRUE(Write("RetryInterval", c.interval));
        ASSERT_TRUE(Write("RetryUntil", c.until));
        const auto interval = store().RetryInterval();
        const auto until = store().RetryUntil();
        EXPECT_EQ(interval.value, c.wantInterval);
        EXPECT_EQ(until.value, c.wantUntil);
        EXPECT_EQ(interval.complaint, c.intervalComplaint);
        EXPECT_EQ(until.complaint, c.untilComplaint);
    }
    EXPECT_TRUE(prompts.shown.empty());
}

// The two switches of adjusted history: AdjustHistory is on only when stored as 1, FollowRenames
// unless stored as 0; a value that is neither reads as the default. Each setter writes 1 or 0.
TEST_F(SettingsTest, AdjustHistoryOffAndFollowRenamesOnUnlessStored) {
    const struct {
        const char* stored;
        bool adjust, follow;
    } cases[] = {{"", false, true}, {"1", true, true}, {"0", false, false}, {"2", false, true}, {" 1 ", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.stored + '"');
        ASSERT_TRUE(Write("AdjustHistory", c.stored));
        ASSERT_TRUE(Write("FollowRenames", c.stored));
        EXPECT_EQ(store().AdjustHistory(), c.adjust);
        EXPECT_EQ(store().FollowRenames(), c.follow);
    }
    store().SetFollowRenames(false);
    store().SetAdjustHistory(true);
    EXPECT_EQ(Read("FollowRenames"), "0");
    EXPECT_EQ(Read("AdjustHistory"), "1");
    store().SetFollowRenames(true);
    EXPECT_EQ(Read("FollowRenames"), "1");
    EXPECT_TRUE(prompts.shown.empty());
}
