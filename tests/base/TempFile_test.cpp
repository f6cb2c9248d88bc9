// Temporaries beside their targets, and the ones a run ended by force leaves behind.
#include "base/TempFile.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace fs = std::filesystem;

TEST(TempFile, StaleTemporariesGoAndEverythingElseStays) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "20200325.txt", "an import file");
    testsupport::WriteFile(dir / "cm25MAR2020bhav.csv.zip.366206.part", "half");
    testsupport::WriteFile(dir / "old.txt", "old, but no temporary");
    fs::path live;
    std::FILE* f = ledrovo::CreateTemporaryBeside(dir / "cm26MAR2020bhav.csv.zip", live);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(dir / "cm25MAR2020bhav.csv.zip.366206.part", hourAgo);
    fs::last_write_time(dir / "old.txt", hourAgo);

    ledrovo::RemoveStaleTemporaries(dir.path());
    EXPECT_FALSE(fs::exists(dir / "cm25MAR2020bhav.csv.zip.366206.part"));
    EXPECT_TRUE(fs::exists(live));  // a transfer may still be writing it
    EXPECT_TRUE(fs::exists(dir / "old.txt"));
    EXPECT_TRUE(fs::exists(dir / "20200325.txt"));
}
