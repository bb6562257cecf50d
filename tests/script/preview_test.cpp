// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "script/runtime/budget.h"
#include "script/interpreter/interpreter.h"
#include "script/runtime/natives.h"
#include "tests/script/feeder.h"

namespace script {
namespace {

using testing::Feeder;

struct PreviewRow {
  std::vector<std::string> before;  // inputs run for real first
  std::string input;
  bool failed;
  std::string shown;
};
void PrintTo(const PreviewRow& row, std::ostream* out) { *out << ::testing::PrintToString(row.input); }

class Previews : public ::testing::TestWithParam<PreviewRow> {};

// The preview shows what the input would, and afterwards the same input run
// for real shows the same (with its line number) as if never previewed.
TEST_P(Previews, ShowWhatTheInputWouldAndChangeNothing) {
  const PreviewRow& row = GetParam();
  Feeder previewed;
  Feeder plain;
  for (const std::string& input : row.before) {
    previewed.feed(input);
    plain.feed(input);
  }
  const auto preview = previewed.interpreter.preview(row.input);
  ASSERT_TRUE(preview.has_value());
  EXPECT_EQ(preview->failed, row.failed);
  EXPECT_EQ(preview->text, row.shown);
  for (const std::string& probe : {row.input, std::string("o"), std::string("x"), std::string("1 2")}) {
    SCOPED_TRACE(probe);
    EXPECT_EQ(previewed.feed(probe), plain.feed(probe));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Previews,
    ::testing::Values(PreviewRow{{}, "1+2", false, "3"}, PreviewRow{{}, "", false, "<UNDEFINED>"},
                      PreviewRow{{}, "x = 5", false, "5"}, PreviewRow{{"x = 1"}, "x = x + 1", false, "2"},
                      PreviewRow{{}, "x", true, "Variable \"x\" is undefined"},
                      PreviewRow{{"o = Object()"}, "o.q", true, "Variable is undefined"},
                      PreviewRow{{"o = Object()"}, "o.a.b", true, "Variable is undefined"},
                      PreviewRow{{"o = Object()"}, "o.a = o", false, "Object() {nativa code}"},
                      PreviewRow{{"o = Object()", "o.a = 1"}, "o.a.b = o.a = 5", false, "5"},
                      PreviewRow{{"a = 1"}, "a.b = a = 5", false, "5"},
                      PreviewRow{{}, "Object o", false, "Object() {nativa code}"},
                      PreviewRow{{"o = Object()"}, "Object o.p", false, "Object() {nativa code}"},
                      PreviewRow{{}, "exit", false, "<UNDEFINED>"}, PreviewRow{{}, "quit()", false, "<UNDEFINED>"},
                      PreviewRow{{}, "sqrt 9-1", true, "Unkown Error"},
                      PreviewRow{{}, "1.2.3", true, "Bad number"}, PreviewRow{{}, "1 2", true, "Error before the newline"},
                      PreviewRow{{"x = 2"}, "print x", false, "<UNDEFINED>"},
                      PreviewRow{{}, "print = 2", true, "Cannot show the result: \"print\" is not a function"},
                      PreviewRow{{}, "pi = 3", false, "3"}, PreviewRow{{"1.2.3"}, "7", false, "7"},
                      PreviewRow{{"sqrt() ="}, "7", false, "7"}));

TEST(Preview, ExitDoesNotQuit) {
  Feeder session;
  int quits = 0;
  session.interpreter.setQuitHandler([&quits] { ++quits; });
  ASSERT_TRUE(session.interpreter.preview("exit").has_value());
  ASSERT_TRUE(session.interpreter.preview("quit()").has_value());
  EXPECT_EQ(quits, 0);
  session.feed("exit");
  EXPECT_EQ(quits, 1);
}

// Which lines would end the session, found without ending it or changing
// anything in it.
TEST(Preview, FindsTheLinesThatWouldQuit) {
  Feeder session;
  int quits = 0;
  session.interpreter.setQuitHandler([&quits] { ++quits; });
  session.feed("x = 1");
  // A name bound to a function calls it wherever it is read; a line that
  // fails before the call never makes it.
  const std::pair<const char*, bool> rows[] = {
      {"exit", true},  {"quit()", true}, {"1 + exit", true},        {"x = 5 + quit()", true},
      {"exit y", true}, {"q = quit", true}, {"print(exit)", true},   {"e = exit + 1 2", true},
      {"x = 2", false}, {"exit(", false}, {"2 + ", false},           {"y.exit", false},
  };
  for (const auto& [line, quitting] : rows) {
    SCOPED_TRACE(line);
    EXPECT_EQ(session.interpreter.wouldQuit(line), quitting);
  }
  EXPECT_EQ(quits, 0);
  EXPECT_EQ(session.feed("x"), "1");
  EXPECT_EQ(session.feed("y"), "near line 3: Variable \"y\" is undefined");
}

TEST(Preview, LeavesTheWordTableTheLineAndTheErrorState) {
  Feeder session;
  session.feed("1 2");  // leaves an error text behind, cleared
  // The working arrays keep the room an input made them grow to, and that
  // room counts against the budget; a first preview may grow them.
  ASSERT_TRUE(session.interpreter.preview("brandNewName = otherNewName.x = 3").has_value());
  const auto line = session.interpreter.scanner().line;
  const auto words = session.interpreter.scanner().words.size();
  const auto alive = Value::alive();
  const auto budget = session.interpreter.budget().used();
  ASSERT_TRUE(session.interpreter.preview("brandNewName = otherNewName.x = 3").has_value());
  EXPECT_EQ(session.interpreter.scanner().line, line);
  EXPECT_EQ(session.interpreter.scanner().words.size(), words);
  EXPECT_EQ(session.interpreter.scanner().words.count("brandNewName"), 0u);
  EXPECT_FALSE(session.interpreter.hasError());
  EXPECT_EQ(session.interpreter.errorText(), "near line 1: Error before the newline");
  EXPECT_EQ(Value::alive(), alive);
  EXPECT_EQ(session.interpreter.budget().used(), budget);
  EXPECT_EQ(session.interpreter.globalScope().lookup("brandNewName"), nullptr);
}

// Words a preview made are taken back, and their numbers (and memory) go to
// other words; what was known about the old ones must not carry over. How
// many words it takes for the memory of one to go to the next depends on the
// allocator, hence the range.
TEST(Preview, WordsTakenBackLeaveNothingBehindForTheNextWords) {
  for (int words = 0; words < 80; ++words) {
    SCOPED_TRACE(words);
    Feeder session;
    std::string input = "sin(0) + undefinedName";
    for (int i = 0; i < words; ++i) input += " w" + std::to_string(i);
    ASSERT_TRUE(session.interpreter.preview(input).has_value());
    EXPECT_EQ(session.feed("cos(0)"), "1");
  }
}

// Every one-letter word made by a preview, then enough longer ones after
// them that the one-letter words are not kept for reuse but freed: what was
// known about them must go with them (under the sanitizers a stale one is a
// use after free).
TEST(Preview, OneLetterWordsTakenBackLeaveNothingBehind) {
  Feeder session;
  std::string input = "sin(0)";
  std::string letters;
  for (char c = 'a'; c <= 'z'; ++c) letters += c;
  for (char c = 'A'; c <= 'Z'; ++c) letters += c;
  for (const char c : letters) input += std::string(" + ") + c;
  for (int i = 0; i < 80; ++i) input += " + w" + std::to_string(i);
  ASSERT_TRUE(session.interpreter.preview(input).has_value());
  for (const char c : letters) {
    if (c == 'e') continue;  // a constant already
    EXPECT_EQ(session.feed(std::string(1, c) + " = 3"), "3");
    EXPECT_EQ(session.feed(std::string(1, c) + " * 2"), "6");
  }
}

TEST(Preview, GivesUpOnHugeCopies) {
  Feeder session;
  session.feed("o = Object()");
  // The tree grows like the Fibonacci numbers: about 300,000 members.
  for (int i = 0; i < 26; ++i) session.feed(i % 2 == 0 ? "o.a = o" : "o.b = o");
  ASSERT_GT(session.interpreter.budget().used(), 2 * Interpreter::previewBudget);
  EXPECT_FALSE(session.interpreter.preview("p = o").has_value());
  EXPECT_TRUE(session.interpreter.preview("o.a.a.a.a.a.a.a.a.a.a.a.a").has_value()) << "a small part of it";
  EXPECT_TRUE(session.interpreter.preview("o.x = 1").has_value()) << "writing in place copies nothing";
  EXPECT_EQ(session.feed("1+1"), "2");
}

// Random sessions, run twice: plainly, and with previews of other random
// inputs before every input. Everything shown must be the same, byte for byte.
TEST(Preview, RandomSessionsShowTheSameWithAndWithoutPreviews) {
  const std::vector<std::string> pool = {
      "x = 1", "x = x + 1", "x", "y", "y = x * 2", "o = Object()", "Object o", "o.a = o", "o.b.c = 2", "o.q",
      "o.a.b = o.a = 5", "a = 1", "a.b = a = 5", "print x", "print", "exit", "quit()", "sqrt 9-1", "sqrt()",
      "sqrt()=5", "1.2.3", "1 2", "pi = 3", "pi", "e.x = 2", "e.x", "1e999", "(1", "sin(x = 2)", "Object p.q",
      "p = Object()", "Object p.q", "p.q.r = o", "-2^2", "sin", "if", "o.while = 1", "o + 1", "1 + o", "",
      "   ", "z = sqrt(o.b.c)", "ln", "2 = 3", "o.a.a.a", "print = 2", "Object print"};
  const char* const variables[] = {"x", "y", "o", "print", "pi", "t", "a"};
  std::mt19937 random(20261215);
  auto pick = [&] { return pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)]; };
  for (int round = 0; round < 200; ++round) {
    Feeder plain;
    Feeder previewed;
    for (int step = 0; step < 30; ++step) {
      const std::string input = pick();
      for (int k = 0; k < 3; ++k) {
        (void)previewed.interpreter.preview(k == 0 ? input : pick());
      }
      // Plots of random expressions in random variables between the inputs.
      const double xs[] = {-1, 0, 0.5, 3};
      (void)previewed.interpreter.sample(pick(), variables[step % std::size(variables)], xs);
      const Outcome expected = evaluateLine(plain.interpreter, input);
      const Outcome actual = evaluateLine(previewed.interpreter, input);
      ASSERT_EQ(actual.failed, expected.failed) << "round " << round << " step " << step << ": " << input;
      ASSERT_EQ(actual.shown(), expected.shown()) << "round " << round << " step " << step << ": " << input;
    }
  }
}

// A plotted point is the number the console shows for the same input with
// the variable bound to that x.
TEST(Sampling, GivesTheConsolesNumbers) {
  const char* const expressions[] = {"sin(x)", "a*x^2 + o.shift", "1/x", "tan(x)", "sqrt(x) - 1", "x", "-x^3 / 7",
                                     "ln(x)", "exp(x) * e", "x = x + 1", "(x + a) * (x - a)"};
  const double xs[] = {-3.5, -1, 0, 1e-9, 0.1, 1, 2.5, 1e6};
  Feeder plot;
  for (const char* input : {"a = 3", "o = Object()", "o.shift = 0.25"}) plot.feed(input);
  for (const char* expression : expressions) {
    SCOPED_TRACE(expression);
    const std::vector<Outcome> samples = plot.interpreter.sample(expression, "x", xs);
    ASSERT_EQ(samples.size(), std::size(xs));
    for (std::size_t i = 0; i < samples.size(); ++i) {
      Feeder console;
      for (const char* input : {"a = 3", "o = Object()", "o.shift = 0.25"}) console.feed(input);
      char bound[64];
      std::snprintf(bound, sizeof bound, "x = %.17g", xs[i]);
      console.feed(bound);
      const std::string shown = console.feed(expression);
      ASSERT_FALSE(samples[i].failed) << samples[i].text;
      EXPECT_EQ(samples[i].shown(), shown) << "x = " << xs[i];
    }
  }
}

// Failures leave gaps with the console's message; the session is exactly
// as it was, whatever the expression does.
TEST(Sampling, LeavesTheSessionAsItWas) {
  Feeder session;
  int quits = 0;
  session.interpreter.setQuitHandler([&quits] { ++quits; });
  for (const char* input : {"a = 2", "o = Object()", "o.m = 1", "x = 5"}) session.feed(input);
  const double xs[] = {1, 2};
  const std::pair<const char*, const char*> failing[] = {
      {"sin(", "Value Error"},
      {"sin(x", "Syntax error, Missing \")\""},
      {"Object()", "Not a Number"},
      {"y", "Variable \"y\" is undefined"},
      {"sqrt()", "Unkown Error"},
      {"1 2", "Error before the newline"},
  };
  for (const auto& [expression, message] : failing) {
    SCOPED_TRACE(expression);
    for (const Outcome& sample : session.interpreter.sample(expression, "x", xs)) {
      EXPECT_TRUE(sample.failed);
      EXPECT_EQ(sample.text, message);
    }
  }
  for (const char* expression : {"a = x", "o.m = x", "o.n.p = x", "print = x", "exit", "quit()", "Object b", "pi = x",
                                 "z = o", "o.a = o"}) {
    (void)session.interpreter.sample(expression, "x", xs);
  }
  for (const char* name : {"a", "newName", "print", "o"}) (void)session.interpreter.sample("a + 1", name, xs);
  EXPECT_EQ(quits, 0);
  EXPECT_FALSE(session.interpreter.hasError());
  EXPECT_EQ(session.interpreter.find("o.n"), nullptr);
  EXPECT_EQ(session.interpreter.find("o.a"), nullptr);
  const std::pair<const char*, const char*> probes[] = {
      {"a", "2"}, {"o.m", "1"}, {"x", "5"}, {"pi", "3.14159265358979"}, {"b", "near line 9: Variable \"b\" is undefined"},
      {"newName", "near line 10: Variable \"newName\" is undefined"}, {"print", "<UNDEFINED>"}};
  for (const auto& [input, shown] : probes) EXPECT_EQ(session.feed(input), shown);
}

TEST(Sampling, OnlyANameCanBeTheVariable) {
  Feeder session;
  const double xs[] = {1};
  for (const char* name : {"", "1x", "if", "true", "Bool", "x y", "o.a", "\xe9"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(session.interpreter.sample("1", name, xs).at(0).text, "Not a varible");
  }
  EXPECT_FALSE(session.interpreter.sample("_t2 * 2", "_t2", xs).at(0).failed);
}

struct FindRow {
  std::string chain;
  bool found;
  std::string printed;
};
void PrintTo(const FindRow& row, std::ostream* out) { *out << ::testing::PrintToString(row.chain); }

class Find : public ::testing::TestWithParam<FindRow> {};

TEST_P(Find, NamesAValueWithoutCreatingIt) {
  Feeder session;
  session.feed("o = Object()");
  session.feed("o.a = 2");
  session.feed("o.b.c = 3");
  const Value* value = session.interpreter.find(GetParam().chain);
  ASSERT_EQ(value != nullptr, GetParam().found);
  if (value != nullptr) {
    EXPECT_EQ(printText(*value), GetParam().printed);
  }
  EXPECT_EQ(session.feed("o.zz = 1"), "1");
  EXPECT_EQ(session.interpreter.find("o")->members.size(), 3u) << "find created nothing";
}

INSTANTIATE_TEST_SUITE_P(Table, Find,
                         ::testing::Values(FindRow{"o", true, "Object() {nativa code}"}, FindRow{"o.a", true, "2"},
                                           FindRow{"o.b", true, "<UNDEFINED>"}, FindRow{"o.b.c", true, "3"},
                                           FindRow{"o.q", false, ""}, FindRow{"o.b.c.d", false, ""},
                                           FindRow{"q", false, ""}, FindRow{"sin", true, "function() {nativa code}"},
                                           FindRow{"", false, ""}, FindRow{"o.", false, ""}));

// A line that makes many changes (each link of a member chain creates a
// member) costs time in proportion to them: the journal of changes grows
// geometrically. Copying it at every change took 9 s for this line; now it
// takes about 10 ms, so the bound is far from both.
TEST(PreviewCost, GrowsLinearlyWithTheChangesALineMakes) {
  Feeder session;
  session.feed("Object o");
  std::string chain = "o";
  while (chain.size() < 30'000) chain += ".a";
  chain += " = 1";
  const auto start = std::chrono::steady_clock::now();
  const auto preview = session.interpreter.preview(chain);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ASSERT_TRUE(preview.has_value());
  EXPECT_EQ(preview->text, "1");
  EXPECT_EQ(session.feed("o.a"), "near line 2: Variable is undefined");
}

}  // namespace
}  // namespace script
