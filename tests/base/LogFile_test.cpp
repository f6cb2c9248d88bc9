// ledrovo.log: lines appended whole, rotated at the limit with three old files kept, several
// writers at once, and the stream that feeds the console and the file together.
#include "base/LogFile.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "support/TempDir.h"

using namespace ledrovo;
using testsupport::ReadFile;
namespace fs = std::filesystem;

namespace {
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
}  // namespace

TEST(LogFile, RotatesAtTheLimitAndKeepsThreeOldFiles) {
    testsupport::TempDir dir;
    const std::string path = LogFilePath(dir.str());
    EXPECT_EQ(fs::path(path), dir / "ledrovo.log");
    LogFile log(path, 24);
    // Run 3 still fits beside run 2 (22 bytes); every other run fills a file of its own.
    for (const char* run : {"run 1 a\nrun 1 b\n", "run 2 a\nrun 2 b\n", "run 3\n", "run 4 a\nrun 4 b\n",
                            "run 5 a\nrun 5 b\n", "run 6 a\nrun 6 b\n"})
        ASSERT_TRUE(log.Append(run));
    EXPECT_EQ(ReadFile(path), "run 6 a\nrun 6 b\n");
    EXPECT_EQ(ReadFile(path + ".1"), "run 5 a\nrun 5 b\n");
    EXPECT_EQ(ReadFile(path + ".2"), "run 4 a\nrun 4 b\n");
    EXPECT_EQ(ReadFile(path + ".3"), "run 2 a\nrun 2 b\nrun 3\n");
    EXPECT_FALSE(fs::exists(path + ".4"));  // run 1, the oldest, is gone
}

TEST(LogFile, WritersAtOnceLoseNoLineAndMixNone) {
    testsupport::TempDir dir;
    const std::string path = LogFilePath(dir.str());
    constexpr int kWriters = 4, kLines = 150;
    // Each writer holds its own file object, as separate runs do; the limit makes them rotate often,
    // and the four files can hold everything written.
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            LogFile log(path, 6000);
            for (int i = 0; i < kLines; ++i)
                log.Append("writer " + std::to_string(w) + " line " + std::to_string(i) + " ........\n");
        });
    for (auto& t : writers) t.join();

    std::multiset<std::string> found;
    for (const std::string& file : {path, path + ".1", path + ".2", path + ".3"})
        for (const std::string& line : LinesOf(ReadFile(file))) found.insert(line);
    std::multiset<std::string> expected;
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kLines; ++i)
            expected.insert("writer " + std::to_string(w) + " line " + std::to_string(i) + " ........");
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(fs::exists(path + ".1"));
}

TEST(TeeStream, CompleteLinesGoToTheConsoleAndTheFileAtEachFlush) {
    testsupport::TempDir dir;
    LogFile log(LogFilePath(dir.str()));
    std::ostringstream console;
    {
        TeeStream tee(console, log);
        tee << "23-03-2020....Completed\n"
            << "half a line";
        tee.flush();
        EXPECT_EQ(console.str(), "23-03-2020....Completed\n");
        EXPECT_EQ(ReadFile(log.Path()), "23-03-2020....Completed\n");
        tee << ", ended" << std::endl;
        tee << "never ended";
    }
    EXPECT_EQ(console.str(), "23-03-2020....Completed\nhalf a line, ended\nnever ended\n");
    EXPECT_EQ(ReadFile(log.Path()), console.str());
}

TEST(TeeStream, AFileThatCannotBeWrittenIsSaidOnceAndTheConsoleGoesOn) {
    testsupport::TempDir dir;
    LogFile log((dir / "no such folder" / "ledrovo.log").string());
    std::ostringstream console;
    TeeStream tee(console, log);
    tee << "first\n" << std::flush << "second\n" << std::flush;
    EXPECT_EQ(console.str(), "first\nThe log file " + log.Path() + " could not be written\nsecond\n");
}

TEST(TeeStream, AConsoleThatFailsLeavesTheFileWritten) {
    // A windowed program started by a scheduler has no console: its log still reaches the file.
    testsupport::TempDir dir;
    LogFile log(LogFilePath(dir.str()));
    std::ostringstream console;
    console.setstate(std::ios::badbit);
    TeeStream tee(console, log);
    tee << LogHeading("2020-03-23 18:00:00", "AUTO NSE EODONLY") << std::flush;
    EXPECT_EQ(ReadFile(log.Path()), "--- 2020-03-23 18:00:00 ledrovo AUTO NSE EODONLY\n");
}
