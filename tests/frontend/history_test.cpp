// SPDX-License-Identifier: MIT
#include "frontend/history.h"

#include "tests/frontend/file_fixture.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/file_size_limit.h"
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace frontend {
namespace {

// A history file of its own for each test, in a fresh folder.
using HistoryFileTest = testing::FileFixture;

// Two sessions sharing the file, inputs alternating: compacting keeps the
// newest inputs of both, not one session's own list.
TEST_F(HistoryFileTest, SessionsKeepEachOthersInputs) {
  HistoryFile a(path);
  HistoryFile b(path);
  a.read();
  b.read();
  for (int i = 0; i < 1500; ++i) {
    a.append("a" + std::to_string(i));
    b.append("b" + std::to_string(i));
  }
  const std::vector<std::string> kept = HistoryFile(path).read();
  ASSERT_EQ(kept.size(), HistoryFile::capacity);
  for (std::size_t i = 0; i < 500; ++i) {
    EXPECT_EQ(kept[2 * i], "a" + std::to_string(1000 + i));
    EXPECT_EQ(kept[2 * i + 1], "b" + std::to_string(1000 + i));
  }
}

#ifndef _WIN32
// Two processes writing at once, each compacting now and then: each one's
// surviving inputs are the newest it wrote, with no gap (a write lost to a
// compaction would leave one).
TEST_F(HistoryFileTest, ProcessesWritingAtOnceLoseNothing) {
  constexpr int each = 2500;
  std::vector<pid_t> writers;
  for (const char name : {'a', 'b'}) {
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      HistoryFile history(path);
      history.read();
      for (int i = 0; i < each; ++i) history.append(name + std::to_string(i));
      _exit(0);
    }
    writers.push_back(writer);
  }
  for (const pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::map<char, std::vector<int>> kept;
  for (const std::string& input : HistoryFile(path).read()) kept[input[0]].push_back(std::stoi(input.substr(1)));
  ASSERT_FALSE(kept.empty());
  for (const auto& [name, numbers] : kept) {
    SCOPED_TRACE(name);
    EXPECT_EQ(numbers.back(), each - 1);
    for (std::size_t i = 1; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
  }
}

// Each input is one short write at the end: a long entry already in the
// file is neither read nor written again.
TEST_F(HistoryFileTest, AnInputIsAppendedNotRewritten) {
  write(std::string(2'000'000, '1') + "\n");
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  HistoryFile history(path);
  history.append("6*7");
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_size, before.st_size + 4);
}

// A disk that fills up part-way through an append: the input is not saved
// and the file is as it was, so the next input, once there is room again,
// is a line of its own and not glued to a torn one.
TEST_F(HistoryFileTest, AFailedAppendLeavesNoTornLine) {
  write("1+1\n");
  HistoryFile history(path);
  history.read();
  {
    const FileSizeLimit full(10);
    EXPECT_FALSE(history.append("before + 1 + 1 + 1"));
  }
  EXPECT_EQ(contents(), "1+1\n");
  EXPECT_TRUE(history.append("after"));
  EXPECT_EQ(HistoryFile(path).read(), (std::vector<std::string>{"1+1", "after"}));
}

// A lock file that cannot be made (here: its name is taken by a folder, as
// when a full disk refuses new files) fails at once instead of waiting.
TEST_F(HistoryFileTest, ALockThatCannotBeMadeDoesNotWait) {
  std::filesystem::create_directory(path + ".lock");
  HistoryFile history(path);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(history.append("6*7"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(contents(), "6*7\n");
}

// Files that earlier versions left in the line editor's format are read,
// and rewritten in this one before the first input is added.
TEST_F(HistoryFileTest, ReadsTheLineEditorsFormat) {
  write("_HiStOrY_V2_\n6*7\nx\\040=\\0401\na\\\\b\n");
  HistoryFile history(path);
  EXPECT_EQ(history.read(), (std::vector<std::string>{"6*7", "x = 1", "a\\b"}));
  history.append("y");
  EXPECT_EQ(contents(), "6*7\nx = 1\na\\\\b\ny\n");
}

TEST_F(HistoryFileTest, UnusableFilesAreHarmless) {
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  HistoryFile fifo(path);
  EXPECT_TRUE(fifo.read().empty());
  fifo.append("1+1");  // returns at once: nobody reads the FIFO
  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  HistoryFile folder(path);
  EXPECT_TRUE(folder.read().empty());
  folder.append("1+1");
}

#endif

// A line left without its line feed was torn by a write that failed
// part-way (by an older version, or another program): it is not an input.
TEST_F(HistoryFileTest, ATornLastLineIsNotRead) {
  write("1+1\n2+2\n3+");
  EXPECT_EQ(HistoryFile(path).read(), (std::vector<std::string>{"1+1", "2+2"}));
}

TEST(HistoryLines, RoundTrip) {
  for (const std::string input : {"1+1", "x = \\n \\\\", "two\nlines\r\n", "a\\"}) {
    SCOPED_TRACE(input);
    const std::string line = HistoryFile::encode(input);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(HistoryFile::decode(line), input);
  }
}

}  // namespace
}  // namespace frontend
