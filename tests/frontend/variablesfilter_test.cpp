// SPDX-License-Identifier: MIT
#include "frontend/variablesfilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "script/interpreter/interpreter.h"

namespace frontend {
namespace {

// Filters as typed (UTF-8) against the engine's Latin-1 names.
TEST(NameFilter, MatchesWhatTheNameContainsCaseAside) {
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"", "anything", true},
      {"SIN", "asinh", true},
      {"sin", "cos", false},
      {"caf\xC3\x89", "mycaf\xE9", true},     // É finds é
      {"\xC3\xA9", "CAF\xC9", true},          // é finds É
      {"\xC3\x97", "\xF7", false},            // × is no letter: it does not find ÷
      {"\xC5\xB8", "\xFF", true},             // Ÿ, beyond Latin-1, finds ÿ
      {"\xE2\x84\xAA", "kelvin", true},       // the Kelvin sign finds k
      {"\xE6\x97\xA5", "?", false},           // no Latin-1 name holds it
      {"a\xFF", "a?", false},                 // nor a text that is not UTF-8
      {"longer than the name", "name", false},
  };
  for (const auto& [filter, name, matched] : cases) {
    EXPECT_EQ(NameFilter(filter).matches(name), matched) << filter << " in " << name;
  }
}

std::vector<std::string> shown(const std::vector<FoundMember>& found) {
  std::vector<std::string> rows;
  for (const FoundMember& member : found) {
    rows.push_back(std::string(member.depth, '.') + std::string(member.name) + (member.matches ? " *" : ""));
  }
  return rows;
}

// Members match at any depth, shown under the members that lead to them;
// what leads to no match is left out, and a match is not searched further.
TEST(FoundMembers, AreTheMatchesAndWhatLeadsToThem) {
  script::Interpreter interpreter;
  for (const char* input : {"o = Object()", "o.inner.width = 3", "o.inner.height = 1", "o.other = 1",
                            "o.sub.deeper.x = 2", "o.sub.widths = 4", "o.widthwise.width = 5"}) {
    script::evaluateLine(interpreter, input);
  }
  const script::Value& o = *interpreter.find("o");
  EXPECT_EQ(shown(foundMembers(o, NameFilter("WIDTH"))),
            (std::vector<std::string>{".inner", "..width *", ".sub", "..widths *", ".widthwise *"}));
  EXPECT_EQ(shown(foundMembers(o, NameFilter("x"))), (std::vector<std::string>{".sub", "..deeper", "...x *"}));
  EXPECT_TRUE(foundMembers(o, NameFilter("zzz")).empty());
  EXPECT_TRUE(foundMembers(o, NameFilter("")).empty());
}

// Among the global bindings, in the order of their names: those that
// match, and those that lead to members that match, with them; an empty
// filter shows every binding.
TEST(FoundBindings, AreTheMatchesAndWhatLeadsToThem) {
  script::Interpreter interpreter;
  for (const char* input : {"wide = 2", "box = Object()", "box.width = 3", "box.height = 1", "other = 1"}) {
    script::evaluateLine(interpreter, input);
  }
  EXPECT_EQ(shown(foundBindings(interpreter.globalScope(), NameFilter("wid"))),
            (std::vector<std::string>{"box", ".width *", "wide *"}));
  const std::vector<FoundMember> all = foundBindings(interpreter.globalScope(), NameFilter(""));
  EXPECT_EQ(all.size(), interpreter.globalScope().size());
  EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](const FoundMember& found) { return found.matches; }));
}

// The search stops after so many members, and so deep.
TEST(FoundMembers, StopsAfterSoManyMembersAndSoDeep) {
  script::Interpreter interpreter;
  // About 2^18 members, 17 deep: each level holds the one before twice,
  // and then a member that is looked at last.
  script::evaluateLine(interpreter, "t = Object()");
  script::evaluateLine(interpreter, "t.x = 1");
  for (int level = 0; level < 17; ++level) {
    script::evaluateLine(interpreter, "t.a = t");
    script::evaluateLine(interpreter, "t.b = t.a");
  }
  script::evaluateLine(interpreter, "t.zz = 1");
  EXPECT_TRUE(foundMembers(*interpreter.find("t"), NameFilter("zz")).empty());
  script::evaluateLine(interpreter, "t.a = 0");
  script::evaluateLine(interpreter, "t.b = 0");
  EXPECT_EQ(foundMembers(*interpreter.find("t"), NameFilter("zz")).size(), 1U);

  std::string chain = "o";
  for (std::size_t depth = 1; depth < deepestSearched; ++depth) chain += ".a";
  script::evaluateLine(interpreter, "o = Object()");
  script::evaluateLine(interpreter, chain + ".x = 1");
  script::evaluateLine(interpreter, chain + ".a.y = 1");
  const script::Value& o = *interpreter.find("o");
  const std::vector<FoundMember> x = foundMembers(o, NameFilter("x"));
  ASSERT_EQ(x.size(), deepestSearched);
  EXPECT_EQ(x.back().depth, deepestSearched);
  EXPECT_TRUE(foundMembers(o, NameFilter("y")).empty());
}

}  // namespace
}  // namespace frontend
