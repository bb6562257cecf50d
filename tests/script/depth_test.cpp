// SPDX-License-Identifier: MIT
// Deep nesting and deep member trees on a 1 MiB stack.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "script/runtime/budget.h"
#include "tests/script/feeder.h"

namespace script {
namespace {

using testing::oneMiB;
using testing::runOnStack;
using testing::Feeder;

// Feeds deep nesting and long member chains to sessions on a 1 MiB stack. A Shape builds an input
// of n levels; its result is the text to expect, or null where just the absence of an error is
// checked. The nesting limit is found by probing on the ordinary stack, then the deepest accepted
// input and one level more run on the small one. The member tests go far beyond that limit, since
// a chain of members is not nesting.
struct Shape {
  const char* name;
  std::function<std::string(int)> build;
  const char* result;
};

std::string repeat(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

const Shape shapes[] = {
    {"parentheses", [](int n) { return repeat("(", n) + "1" + repeat(")", n); }, "1"},
    {"unary signs", [](int n) { return repeat("-", n) + "1"; }, nullptr},
    {"argument lists", [](int n) { return repeat("sqrt(", n) + "1" + repeat(")", n); }, "1"},
    {"assignment chains", [](int n) { return repeat("a = ", n) + "1"; }, "1"},
    {"mixed", [](int n) { return repeat("-(sin(a = +", n) + "0" + repeat("))", n); }, nullptr},
};

bool accepted(const Shape& shape, int n) {
  Feeder session;
  return session.feed(shape.build(n)).find("nested too deeply") == std::string::npos;
}

TEST(NestingLimit, DeepestAcceptedShapeRunsOnA1MiBStackAndOneMoreFailsCleanly) {
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    int deepest = 1;
    // Climbs one level at a time, with a new session per probe; the bound of 1000 ends the loop if
    // nothing is ever refused.
    while (accepted(shape, deepest + 1)) {
      ++deepest;
      ASSERT_LT(deepest, 1000) << "no limit";
    }
    EXPECT_GE(deepest, 30);
    runOnStack(oneMiB, [&] {
      Feeder session;
      const std::string shown = session.feed(shape.build(deepest));
      if (shape.result != nullptr) {
        EXPECT_EQ(shown, shape.result);
      } else {
        EXPECT_EQ(shown.find("near line"), std::string::npos) << shown;
      }
      EXPECT_EQ(session.feed(shape.build(deepest + 1)), "near line 2: Expression nested too deeply");
      EXPECT_EQ(session.feed("1 + 1"), "2");
    });
  }
}

TEST(NestingLimit, HugeNestingFailsWithoutOverflowingTheStack) {
  runOnStack(oneMiB, [] {
    Feeder session;
    EXPECT_EQ(session.feed(repeat("(", 100'000)), "near line 1: Expression nested too deeply");
    EXPECT_EQ(session.feed(repeat("-", 100'000) + "1"), "near line 2: Expression nested too deeply");
    EXPECT_EQ(session.feed(repeat("a=", 100'000) + "1"), "near line 3: Expression nested too deeply");
    EXPECT_EQ(session.feed("2 * 3"), "6");
  });
}

TEST(DeepMembers, AMillionLevelChainIsBuiltCopiedShownAndReleased) {
  const auto before = Value::alive();
  runOnStack(oneMiB, [] {
    // Three copies of a million members at once pass the default budget;
    // this test is about the stack, so it gets more.
    Feeder session;
    // The 64-bit operand matters: 2 << 30 is 2^31, one more than a 32-bit int holds.
    session.interpreter.budget().setLimit(std::int64_t{2} << 30);
    session.feed("o = Object()");
    EXPECT_EQ(session.feed("o" + repeat(".a", 1'000'000) + " = 7"), "7");
    EXPECT_EQ(session.feed("p = o"), "Object() {nativa code}");
    // Replaces the chain under o.a by a copy of p, so a million levels are released while the
    // session is still running.
    EXPECT_EQ(session.feed("o.a = p"), "Object() {nativa code}");
    EXPECT_EQ(session.feed("p" + repeat(".a", 1'000'000)), "7");
    EXPECT_EQ(session.feed("o = 1"), "1");
  });
  EXPECT_EQ(Value::alive(), before);
}

TEST(DeepMembers, AValueStoredInsideItselfGrowsWithoutLimit) {
  runOnStack(oneMiB, [] {
    Feeder session;
    session.feed("o = Object()");
    // Each input nests the whole value 2,000 levels below itself.
    const std::string chain = repeat(".a", 2000);
    // Each round puts a copy of the whole at level 2,000 and so adds 2,000 levels; 30 rounds give
    // the 60,000 that the next line walks down.
    for (int i = 0; i < 30; ++i) session.interpreter.run("o" + chain + " = o\n");
    EXPECT_EQ(session.feed("o" + repeat(chain, 30)), "Object() {nativa code}");
  });
}

}  // namespace
}  // namespace script
