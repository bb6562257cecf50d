// SPDX-License-Identifier: MIT
#include "frontend/file.h"

#include "tests/frontend/file_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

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

#ifndef _WIN32
// A file kept behind a symbolic link (a dotfiles folder) goes on being the
// one written: its target is replaced, and the link stays.
TEST_F(FileTest, ReplacingThroughALinkReplacesItsTarget) {
  std::filesystem::create_directory(folder / "kept");
  std::filesystem::create_symlink("kept/real", folder / "link");
  std::filesystem::create_symlink("link", folder / "chain");
  const std::string chain = (folder / "chain").string();
  EXPECT_EQ(replaceFile(chain, "first"), "");
  EXPECT_EQ(contents((folder / "kept" / "real").string()), "first");
  EXPECT_EQ(replaceFile(chain, "second"), "");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "chain"));
  EXPECT_EQ(contents(chain), "second");
}

// What a replacement killed part-way left beside the file goes with the
// next one; what a writer holds, or wrote to a moment ago, stays.
TEST_F(FileTest, ReplacingSweepsWhatAKilledOneLeft) {
  write("old");
  const auto leftover = [&](const std::string& name, bool old) {
    const std::string aside = path + ".~" + name;
    std::ofstream(aside) << std::string(1000, 'x');
    if (old) {
      std::filesystem::last_write_time(aside, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
    }
    return aside;
  };
  const std::string killed = leftover("999999-0", true);
  const std::string fresh = leftover("999999-1", false);
  const std::string writing = leftover("999999-2", true);
  const FileLock writer(writing);
  ASSERT_TRUE(writer.held());
  const std::string other = (folder / "other.~1-0").string();
  std::ofstream(other) << "x";
  EXPECT_EQ(replaceFile(path, "new"), "");
  EXPECT_FALSE(std::filesystem::exists(killed));
  EXPECT_TRUE(std::filesystem::exists(fresh));
  EXPECT_TRUE(std::filesystem::exists(writing));
  EXPECT_TRUE(std::filesystem::exists(other));
  EXPECT_EQ(contents(), "new");
}
#endif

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

// A Save killed part-way: the saved file is as it was, and what the killed
// write left beside it goes with a later one (once nothing has written to
// it for a while).
TEST_F(FileTest, AReplacementKilledPartWayLosesNothing) {
  write("the saved session\n");
  const pid_t saving = fork();
  ASSERT_GE(saving, 0);
  if (saving == 0) {
    (void)replaceFile(path, std::string(std::size_t{512} << 20, 'x'));
    _exit(0);
  }
  // The file the killed write makes beside the saved one: "file.~PID-N".
  const std::string mark = "file.~" + std::to_string(saving) + "-";
  const auto asideFile = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().filename().string().starts_with(mark)) return entry.path().string();
    }
    return std::string();
  };
  const auto waited = std::chrono::steady_clock::now();
  std::string aside;
  std::error_code missing;
  while ((aside = asideFile()).empty() || std::filesystem::file_size(aside, missing) < (1u << 20)) {
    if (std::chrono::steady_clock::now() - waited > std::chrono::seconds(20)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(saving, SIGKILL);
  int status = 0;
  waitpid(saving, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the write ended before it was killed";
  EXPECT_EQ(contents(), "the saved session\n");
  ASSERT_TRUE(std::filesystem::exists(aside));
  std::filesystem::last_write_time(aside, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
  EXPECT_EQ(replaceFile(path, "saved again\n"), "");
  EXPECT_EQ(contents(), "saved again\n");
  EXPECT_TRUE(aloneInFolder());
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
