// SPDX-License-Identifier: MIT
// The session keeper over real files: a log's appends on a full disk, and
// a continued log that goes only once this one holds all of it.
#include "frontend/logfolder.h"

#include "tests/frontend/file_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "frontend/sessionfile.h"
#include "frontend/sessionkeeper.h"

#ifndef _WIN32
#include "tests/support/file_size_limit.h"
#endif

namespace frontend {
namespace {

class LogFolderTest : public testing::FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    logs = std::make_unique<LogFolder>((folder / "sessions").string(),
                                       [this] { return "session-" + std::to_string(++made) + ".calc"; });
  }
  std::unique_ptr<LogFolder> logs;
  int made = 0;
};

TEST_F(LogFolderTest, OffersWhatNoWindowHolds) {
  LogFolder& store = *logs;
  SessionKeeper first(store);
  ASSERT_TRUE(first.start());
  ASSERT_TRUE(first.append("1\n# 1\n"));
  EXPECT_TRUE(SessionKeeper::ended(store).empty());
  EXPECT_TRUE(store.held(first.id()));
  {
    SessionKeeper second(store);
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(second.append("2\n# 2\n"));
  }
  const auto ended = SessionKeeper::ended(store);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(sessionfile::summarize(*store.read(ended[0].id)).first, "2");
  // Nothing else lies beside the logs but their locks.
  for (const auto& entry : std::filesystem::directory_iterator(folder / "sessions")) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.ends_with(".calc") || name.ends_with(".calc.lock")) << name;
  }
}

// Two sessions started in the same moment get logs of their own.
TEST_F(LogFolderTest, NamesTakenAreNotTakenAgain) {
  LogFolder sameName((folder / "sessions").string(), [] { return std::string("session-1.calc"); });
  {
    SessionKeeper first(sameName);
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.append("1\n# 1\n"));
  }
  SessionKeeper second(sameName);
  ASSERT_TRUE(second.start());
  EXPECT_EQ(second.id(), "session-1-2.calc");
  const auto ended = SessionKeeper::ended(sameName);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].id, "session-1.calc");
}

#ifndef _WIN32
// A disk that fills up: each append is whole or absent, so the log never
// holds a torn line; what could not be written is written first once
// there is room, and nothing is lost.
TEST_F(LogFolderTest, AnAppendIsWholeOrAbsent) {
  LogFolder& store = *logs;
  SessionKeeper log(store);
  ASSERT_TRUE(log.start());
  ASSERT_TRUE(log.append("before = 1\n# 1\n"));
  const auto size = std::filesystem::file_size(store.path(log.id()));
  {
    const FileSizeLimit full(size + 5);
    EXPECT_FALSE(log.append("during = 1+1+1+1\n# 4\n"));
    EXPECT_EQ(std::filesystem::file_size(store.path(log.id())), size);
    EXPECT_FALSE(log.complete());
  }
  EXPECT_TRUE(log.append("after = 1\n# 1\n"));
  std::vector<std::string> inputs;
  for (const sessionfile::Recorded& recorded : sessionfile::parse(*store.read(log.id()))) inputs.push_back(recorded.input);
  EXPECT_EQ(inputs, (std::vector<std::string>{"before = 1", "during = 1+1+1+1", "after = 1"}));
}

// A continued session's log goes only once this log holds all of it, not
// while a full disk holds part of it back.
TEST_F(LogFolderTest, AContinuedLogGoesOnceThisOneHoldsIt) {
  LogFolder& store = *logs;
  ASSERT_TRUE(store.append("old.calc", std::string(sessionfile::firstLine) + "\n1\n# 1\n"));
  SessionKeeper log(store);
  ASSERT_TRUE(log.start());
  ASSERT_TRUE(log.hold("old.calc"));
  log.continuing("old.calc");
  {
    const FileSizeLimit full(std::filesystem::file_size(store.path(log.id())));
    EXPECT_FALSE(log.append("1\n# 1\n"));
    log.continued("old.calc");
    EXPECT_TRUE(store.exists("old.calc"));
  }
  EXPECT_TRUE(log.append(""));
  EXPECT_FALSE(store.exists("old.calc"));
  EXPECT_FALSE(store.note(log.id()));
}
#endif

}  // namespace
}  // namespace frontend
