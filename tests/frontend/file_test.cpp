// SPDX-License-Identifier: MIT
#include "frontend/file.h"

#include "tests/frontend/file_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/file_size_limit.h"
#endif

namespace frontend {
namespace {

class FileTest : public testing::FileFixture {
 protected:
  // Nothing but `path` itself in the folder: no file written aside is left.
  bool aloneInFolder() const {
    return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()) == 1;
  }
};

TEST_F(FileTest, ReplacingWritesTheWholeFile) {
  write("old");
  EXPECT_EQ(replaceFile(path, "new text\n"), "");
  EXPECT_EQ(contents(path), "new text\n");
  EXPECT_TRUE(aloneInFolder());
  const std::string made = (folder / "made").string();
  EXPECT_EQ(replaceFile(made, "x"), "");
  EXPECT_EQ(contents(made), "x");
}

TEST_F(FileTest, OnlyARegularFileIsReplaced) {
  std::filesystem::create_directory(path);
  EXPECT_NE(replaceFile(path, "x"), "");
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

// Two locks on one file, as two windows would take them: the second is
// refused while the first is held, and had once it has gone.
TEST_F(FileTest, ALockIsHeldByOneAtATime) {
  {
    const FileLock first(path);
    ASSERT_TRUE(first.held());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(FileLock(path, 50).held());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(FileLock(path).held());
}

TEST_F(FileTest, ALockThatCannotBeMadeFailsAtOnce) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(FileLock((folder / "missing" / "lock").string(), 5'000).held());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

#ifndef _WIN32
// A full disk part-way through: the old file is as it was, the failure is
// said, and nothing is left beside it.
TEST_F(FileTest, ReplacingOnAFullDiskKeepsTheOldFile) {
  write("the old session\n");
  {
    const FileSizeLimit full(4);
    EXPECT_NE(replaceFile(path, std::string(100, 'x')), "");
  }
  EXPECT_EQ(contents(path), "the old session\n");
  EXPECT_TRUE(aloneInFolder());
}

TEST_F(FileTest, AnAppendIsWholeOrAbsent) {
  write("1\n");
  File file(path, File::Mode::Append);
  ASSERT_TRUE(file.isRegular());
  {
    const FileSizeLimit full(6);
    EXPECT_FALSE(file.appendWhole("2+2+2\n"));
    EXPECT_EQ(contents(path), "1\n");
    EXPECT_TRUE(file.appendWhole("3\n"));
  }
  EXPECT_TRUE(file.appendWhole("4\n"));
  EXPECT_EQ(contents(path), "1\n3\n4\n");
}

// A holder that is killed lets go of its lock: the kernel ends it with
// the process, whatever process id the next holder has.
TEST_F(FileTest, AKilledHoldersLockIsFree) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const FileLock lock(path);
    const char held = lock.held() ? '1' : '0';
    (void)!::write(ready[1], &held, 1);
    for (;;) pause();
  }
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, '1');
  EXPECT_FALSE(FileLock(path).held());
  kill(holder, SIGKILL);
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_TRUE(FileLock(path).held());
  close(ready[0]);
  close(ready[1]);
}
#endif

}  // namespace
}  // namespace frontend
