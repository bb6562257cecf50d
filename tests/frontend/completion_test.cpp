// SPDX-License-Identifier: MIT
#include "frontend/completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/interpreter/interpreter.h"

namespace frontend {
namespace {

// Checks completion in two halves: finding the unfinished word in the text before the cursor, and
// listing the names that can finish it. The word splits into a chain of objects and a prefix, and
// the same pair is what a lookup in an interpreter takes. An empty chain asks for the session's
// names, and a chain that leads to no object offers nothing.
struct CompletionRow {
  std::string chain;
  std::string prefix;
  std::vector<std::string> offered;
};
void PrintTo(const CompletionRow& row, std::ostream* out) { *out << row.chain << " / " << row.prefix; }

class Completion : public ::testing::TestWithParam<CompletionRow> {};

// Names of the session and members of its values, in order; nothing is
// created by asking.
TEST_P(Completion, OffersTheSessionsNamesAndMembers) {
  script::Interpreter interpreter;
  for (const char* input : {"alpha = 1", "alps = 2", "Object o", "o.beta = 3", "o.b2 = Object()", "o.b2.c = 4"}) {
    script::evaluateLine(interpreter, input);
  }
  const CompletionRow& row = GetParam();
  EXPECT_EQ(completionsOf(interpreter, row.chain, row.prefix), row.offered);
  EXPECT_EQ(script::evaluateLine(interpreter, "o.missing").shown(), "near line 7: Variable is undefined");
}

// The order is by character, so b2 comes before beta: '2' sorts ahead of 'e'.
INSTANTIATE_TEST_SUITE_P(Table, Completion,
                         ::testing::Values(CompletionRow{"", "alp", {"alpha", "alps"}},
                                           CompletionRow{"", "si", {"sin", "sinh"}},
                                           CompletionRow{"o", "b", {"b2", "beta"}},
                                           CompletionRow{"o.b2", "", {"c"}},
                                           CompletionRow{"o.missing", "", {}},
                                           CompletionRow{"alpha", "", {}},
                                           CompletionRow{"", "zz", {}}));

TEST(CompletionLimit, OffersAtMostTheNumberAsked) {
  script::Interpreter interpreter;
  // The empty prefix matches every name, so only the limit keeps the list at three.
  EXPECT_EQ(completionsOf(interpreter, "", "", 3).size(), 3u);
}

// The word before the cursor that completion finishes, by one rule for the
// window and the page.
TEST(CompletionWord, ReadBackFromTheCursor) {
  struct Row {
    const char* before;
    const char* chain;
    const char* prefix;
    bool offered;
  };
  // A word that starts with a digit is not offered: "1.5" stops at the dot and leaves "5". The
  // last row puts a two-byte UTF-8 character before the word.
  const Row rows[] = {
      {"si", "", "si", true},         {"1 + co", "", "co", true},   {"o.a.pr", "o.a", "pr", true},
      {"o.", "o", "", true},          {"x = o.b_2", "o", "b_2", true}, {"", "", "", false},
      {"2 + ", "", "", false},        {"12", "", "12", false},       {"1.5", "", "5", false},
      {"(1).a", "", "a", false},      {".a", "", "a", false},        {"\xc3\x97 pi", "", "pi", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.before);
    const CompletionWord word = completionWordBefore(row.before);
    EXPECT_EQ(word.offered, row.offered);
    EXPECT_EQ(word.prefix, row.prefix);
    // The chain is left unchecked for a word that is not offered.
    if (row.offered) {
      EXPECT_EQ(word.chain, row.chain);
    }
  }
}

}  // namespace
}  // namespace frontend
