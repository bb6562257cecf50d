// SPDX-License-Identifier: MIT
#include "frontend/builtins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script/interpreter/interpreter.h"

namespace frontend {
namespace {

// Every name a session starts with is described, and only those.
TEST(BuiltIns, DescribeEveryNameASessionStartsWith) {
  // No input is evaluated here, so the global scope holds just what a new interpreter binds
  // itself.
  script::Interpreter interpreter;
  std::vector<std::string> bound;
  interpreter.globalScope().forEachBinding([&](std::string_view name, const script::Value&) { bound.emplace_back(name); });
  // Only the bound names are sorted. The described ones keep the table's own order, so the
  // comparison below also fails when an entry is out of alphabetical order.
  std::sort(bound.begin(), bound.end());
  std::vector<std::string> described;
  for (const BuiltIn& entry : builtIns()) {
    described.emplace_back(entry.name);
    EXPECT_FALSE(entry.description.empty()) << entry.name;
    // Compares addresses, so the lookup must return the table's own entry; a second entry of the
    // same name would fail here.
    EXPECT_EQ(builtIn(entry.name), &entry);
  }
  EXPECT_EQ(described, bound);
  EXPECT_EQ(builtIn("sine"), nullptr);
}

// An empty chain means a name of the session itself, otherwise the object whose member is asked
// for; an empty description is expected for a name that is not bound.
struct DescribeRow {
  std::string chain;
  std::string name;
  std::string described;
};
void PrintTo(const DescribeRow& row, std::ostream* out) { *out << row.chain << " / " << row.name; }

class Describing : public ::testing::TestWithParam<DescribeRow> {};

// A built-in name says what it is for while it is bound as built; any
// other name gives its kind and value, as the Variables panel does.
TEST_P(Describing, SaysWhatANameIs) {
  script::Interpreter interpreter;
  // Order matters: o must exist before its members are set. Rebinding cos and e takes their
  // built-in descriptions away, while o.sin and o.pi show that a member gets none, even when it
  // holds the built-in's own value.
  for (const char* input : {"a = 3", "o = Object()", "o.b = 2", "o.sin = 1", "cos = 4", "e = 2.5", "o.pi = pi"}) {
    script::evaluateLine(interpreter, input);
  }
  EXPECT_EQ(describeName(interpreter, GetParam().chain, GetParam().name), GetParam().described);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Describing,
    ::testing::Values(DescribeRow{"", "sin", "sine of an angle in radians"},
                      DescribeRow{"", "pi", "the ratio of a circle's circumference to its diameter, 3.14159265358979"},
                      DescribeRow{"", "a", "Number: 3"},
                      DescribeRow{"", "o", "Object: Object() {nativa code}"},
                      DescribeRow{"o", "b", "Number: 2"},
                      DescribeRow{"o", "sin", "Number: 1"},
                      DescribeRow{"o", "pi", "Number: 3.14159265358979"},
                      DescribeRow{"", "cos", "Number: 4"},
                      DescribeRow{"", "e", "Number: 2.5"},
                      DescribeRow{"", "missing", ""},
                      DescribeRow{"o", "missing", ""}));

}  // namespace
}  // namespace frontend
