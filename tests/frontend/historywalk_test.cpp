// SPDX-License-Identifier: MIT
#include "frontend/historywalk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frontend {
namespace {

// Up walks to older entries and keeps the half-typed line as the draft;
// Down past the newest brings it back. Empty and repeated inputs are no
// entries.
TEST(HistoryWalk, WalksOlderAndNewerKeepingTheDraft) {
  HistoryWalk walk;
  EXPECT_TRUE(walk.add("1+1"));
  EXPECT_FALSE(walk.add("1+1"));
  EXPECT_FALSE(walk.add(""));
  EXPECT_TRUE(walk.add("x = 2"));
  EXPECT_EQ(walk.older("half"), "x = 2");
  EXPECT_EQ(walk.older("x = 2"), "1+1");
  EXPECT_EQ(walk.older("1+1"), "1+1") << "nothing older";
  EXPECT_EQ(walk.newer("1+1"), "x = 2");
  EXPECT_EQ(walk.newer("x = 2"), "half");
  EXPECT_EQ(walk.newer("half"), "half") << "nothing newer";
  walk.add("y");
  EXPECT_EQ(walk.older(""), "y") << "walking starts below the newest again";
}

// Entries from elsewhere go in front; the newest thousand are kept, and
// long inputs leave room only within the bytes kept.
TEST(HistoryWalk, KeepsTheNewestWithinItsBounds) {
  HistoryWalk walk;
  walk.add("mine");
  std::vector<std::string> stored;
  for (int i = 0; i < 1500; ++i) stored.push_back(std::to_string(i));
  walk.prepend(stored);
  ASSERT_EQ(walk.entries().size(), HistoryWalk::capacity);
  EXPECT_EQ(walk.entries().front(), "501");
  EXPECT_EQ(walk.entries().back(), "mine");
  EXPECT_EQ(walk.older(""), "mine");

  HistoryWalk large;
  for (int i = 0; i < 40; ++i) large.add(std::string(1'000'000, char('0' + i % 10)));
  std::size_t bytes = 0;
  for (const std::string& entry : large.entries()) bytes += entry.size();
  EXPECT_LE(bytes, HistoryWalk::mostBytes);
  EXPECT_EQ(large.entries().back(), std::string(1'000'000, '9'));
  EXPECT_TRUE(HistoryWalk::saved(std::string(HistoryWalk::longestSaved, 'a')));
  EXPECT_FALSE(HistoryWalk::saved(std::string(HistoryWalk::longestSaved + 1, 'a')));
}

}  // namespace
}  // namespace frontend
