// SPDX-License-Identifier: MIT
#include "frontend/completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/interpreter/interpreter.h"

namespace frontend {
namespace {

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
  EXPECT_EQ(completionsOf(interpreter, "", "", 3).size(), 3u);
}

}  // namespace
}  // namespace frontend
