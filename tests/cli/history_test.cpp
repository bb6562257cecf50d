// SPDX-License-Identifier: MIT
#include "cli/history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace cli {
namespace {

// A history file of its own for each test, in a fresh folder.
class HistoryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = ::testing::TempDir() + "brantel-history-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::system(("rm -rf '" + folder_ + "' && mkdir -p '" + folder_ + "'").c_str());
    path = folder_ + "/history";
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  std::string contents() const {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  void write(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }

  std::string path;

 private:
  std::string folder_;
};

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

TEST_F(HistoryFileTest, InputsLongerThanTheLimitAreNotSaved) {
  HistoryFile history(path);
  history.append(std::string(HistoryFile::longestSaved + 1, '7'));
  history.append(std::string(HistoryFile::longestSaved, '8'));
  EXPECT_EQ(contents(), std::string(HistoryFile::longestSaved, '8') + "\n");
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

TEST(HistoryLines, RoundTrip) {
  for (const std::string input : {"1+1", "x = \\n \\\\", "two\nlines\r\n", "a\\"}) {
    SCOPED_TRACE(input);
    const std::string line = HistoryFile::encode(input);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(HistoryFile::decode(line), input);
  }
}

}  // namespace
}  // namespace cli
