// SPDX-License-Identifier: MIT
#include "script/interpreter/interpreter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "script/runtime/budget.h"
#include "script/runtime/charconv.h"
#include "script/runtime/natives.h"
#include "tests/script/feeder.h"

namespace script {
namespace {

using testing::Exchange;
using testing::expectSession;
using testing::Feeder;

// Rows that each start from a new Interpreter.
class FreshInput : public ::testing::TestWithParam<Exchange> {};

TEST_P(FreshInput, ShowsThisText) {
  Feeder session;
  EXPECT_EQ(session.feed(GetParam().input), GetParam().shown);
  EXPECT_LE(TokenHandle::freshAlive(), 1) << "only the last token may stay current";
}

// A sign binds tighter than ^, so -2^2 is (-2)^2 = 4, and ^ groups from the left, so 2^3^2 is 8^2
// = 64 and not 2^9 = 512. Dividing by zero is no error: it gives inf, -inf or nan. An empty or
// blank input has the undefined value.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, FreshInput,
    ::testing::Values(Exchange{"1+2", "3"}, Exchange{"2+3*4", "14"}, Exchange{"2*3^2", "18"},
                      Exchange{"-2^2", "4"}, Exchange{"2^-1", "0.5"}, Exchange{"(1+2)*3", "9"},
                      Exchange{"10-4-3", "3"}, Exchange{"8/4/2", "1"}, Exchange{"2^3^2", "64"},
                      Exchange{"+-+3", "-3"}, Exchange{"--3", "3"}, Exchange{"1/0", "inf"},
                      Exchange{"-1/0", "-inf"}, Exchange{"0/0", "nan"}, Exchange{"1e3 * 2", "2000"},
                      Exchange{"0.1 + 0.2", "0.3"}, Exchange{"1/3", "0.333333333333333"},
                      Exchange{"pi", "3.14159265358979"}, Exchange{"e", "2.71828182845905"},
                      Exchange{"e - 2.718281828459045", "0"}, Exchange{"ln(e)", "1"},
                      Exchange{"", "<UNDEFINED>"}, Exchange{" \t ", "<UNDEFINED>"}));

// A function name standing alone is a call without arguments, so Object shows what Object() shows.
// A function name followed by another name calls the function and binds the result to that name,
// as in "sin s(0)". Arguments may be assignments, and a number such as pi can take members.
INSTANTIATE_TEST_SUITE_P(
    Calls, FreshInput,
    ::testing::Values(Exchange{"sqrt(-1)", "nan"}, Exchange{"ln(0)", "-inf"},
                      Exchange{"sin(0, Object())", "0"}, Exchange{"print(5)", "<UNDEFINED>"},
                      Exchange{"Object()", "Object() {nativa code}"}, Exchange{"Object", "Object() {nativa code}"},
                      Exchange{"+Object", "Object() {nativa code}"}, Exchange{"exit()", "<UNDEFINED>"},
                      Exchange{"sin(sin(0)) + sqrt(4)", "2"}, Exchange{"sin(x = 0)", "0"},
                      Exchange{"Object o(1, 2)", "Object() {nativa code}"}, Exchange{"sin s(0)", "0"},
                      Exchange{"print x", "<UNDEFINED>"}, Exchange{"a = b = 3", "3"}, Exchange{"pi.x = 2", "2"}));

// "Error before the newline" means that a complete expression was read and tokens are left over:
// "2 = 3" stops after the 2. Parentheses take no assignment, so "(pi = 1)" misses its ")" at the
// "=", while the argument in "sin(x = 0)" is accepted. A numeral too large for a double is a bad
// number, although 1/0 is inf. The texts are compared whole, with their spelling and with the
// newline that ends "Unkown Error".
INSTANTIATE_TEST_SUITE_P(
    Errors, FreshInput,
    ::testing::Values(
        Exchange{"1 2", "near line 1: Error before the newline"},
        Exchange{"1 < 2", "near line 1: Error before the newline"},
        Exchange{"2 = 3", "near line 1: Error before the newline"},
        Exchange{"Object o 5", "near line 1: Error before the newline"},
        Exchange{"x = x + 1", "near line 1: Variable \"x\" is undefined"},
        Exchange{"a.b", "near line 1: Variable \"a\" is undefined"},
        Exchange{")", "near line 1: Value Error"}, Exchange{"1 +", "near line 1: Value Error"},
        Exchange{"x =", "near line 1: Value Error"}, Exchange{"if", "near line 1: Value Error"},
        Exchange{"while = 1", "near line 1: Value Error"}, Exchange{"1 == 1", "near line 1: Error before the newline"},
        Exchange{"sin(,1)", "near line 1: Value Error"}, Exchange{"sin(1,)", "near line 1: Value Error"},
        Exchange{"(1", "near line 1: Syntax error, Missing \")\""},
        Exchange{"sin(1", "near line 1: Syntax error, Missing \")\""},
        Exchange{"(pi = 1)", "near line 1: Syntax error, Missing \")\""},
        Exchange{"(Object())", "near line 1: Not a Number"}, Exchange{"1 + Object()", "near line 1: Not a Number"},
        Exchange{"-Object()", "near line 1: Not a Number"}, Exchange{"2 ^ Object", "near line 1: Not a Number"},
        Exchange{"pi q", "near line 1: Not a function"},
        Exchange{"Object o.p", "near line 1: Variable \"o\" is undefined"},
        Exchange{"a.5 = 1", "near line 1: Error after \".\""}, Exchange{"pi + pi.5", "near line 1: Error after \".\""},
        Exchange{"pi.while = 1", "near line 1: Error after \".\""},
        Exchange{"pi + pi.while", "near line 1: Variable is undefined"},
        Exchange{"1.2.3", "near line 1: Bad number"}, Exchange{"1e999 + 1", "near line 1: Bad number"},
        Exchange{"sin", "near line 1: the function \"sin\" need at least one parameter"},
        Exchange{"sin(Object())", "near line 1: the function \"sin\" only can handle the number parameters"},
        Exchange{"sin(print(1))", "near line 1: the function \"sin\" only can handle the number parameters"},
        Exchange{"sqrt()", "near line 1: Unkown Error\n"}));

// Calls each function without arguments, with one, with a number before an Object and with an
// Object before a number. The last two show that the first argument alone decides: an Object in
// second place is ignored. Where checksMissing is false, as for sqrt, the empty call ends in the
// general error instead of one that names the function.
TEST(Natives, EveryMathFunctionWithZeroOneAndTwoArguments) {
  struct Row {
    const char* name;
    const char* argument;
    const char* shown;
    bool checksMissing;
  };
  const std::vector<Row> rows = {
      {"sin", "0", "0", true},           {"sinh", "0", "0", true},
      {"asin", "1", "1.5707963267949", true}, {"cos", "0", "1", true},
      {"cosh", "0", "1", true},          {"acos", "1", "0", true},
      {"tan", "0", "0", true},           {"tanh", "0", "0", true},
      {"atan", "1", "0.785398163397448", true}, {"exp", "0", "1", false},
      {"ln", "1", "0", false},           {"lg", "1000", "3", false},
      {"sqrt", "16", "4", false}};
  // Ties the table to the list of natives, so a math function added without a row here fails at
  // once.
  ASSERT_EQ(rows.size(), mathNatives().size());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string name = row.name;
    const std::string need = "near line 1: the function \"" + name + "\" need at least one parameter";
    const std::string numbers = "near line 1: the function \"" + name + "\" only can handle the number parameters";
    EXPECT_EQ(Feeder().feed(name + "()"), row.checksMissing ? need : "near line 1: Unkown Error\n");
    EXPECT_EQ(Feeder().feed(name + "(" + row.argument + ")"), row.shown);
    EXPECT_EQ(Feeder().feed(name + "(" + row.argument + ", Object())"), row.shown);
    EXPECT_EQ(Feeder().feed(name + "(Object(), 1)"), numbers);
  }
}

// The text to show travels in a value whose kind is Undefined. That is why the input "print(5)"
// itself shows <UNDEFINED>: the result of the call is undefined, whatever text it carries. Without
// arguments the text is empty, which differs from the <UNDEFINED> of an undefined argument.
TEST(Natives, PrintShowsItsLastArgument) {
  EXPECT_EQ(nativePrint(std::vector<Value>{Value::makeNumber(1), Value::makeNumber(2)}).text, "2");
  EXPECT_EQ(nativePrint({}).text, "");
  EXPECT_EQ(nativePrint(std::vector<Value>{Value::makeFunction(nativeObject)}).text, "function() {nativa code}");
  EXPECT_EQ(nativePrint(std::vector<Value>{nativeObject({})}).text, "Object() {nativa code}");
  EXPECT_EQ(nativePrint(std::vector<Value>{Value()}).text, "<UNDEFINED>");
  EXPECT_EQ(nativePrint(std::vector<Value>{Value::makeNumber(3)}).kind, ValueKind::Undefined);
}

// The handler just counts, so the session goes on after both calls and "1 + 1" adds nothing to the
// count. The bare "quit" counts too, since a function name alone is a call.
TEST(Natives, ExitAndQuitCallTheInstalledHandler) {
  Interpreter interpreter;
  int quits = 0;
  interpreter.setQuitHandler([&] { ++quits; });
  evaluateLine(interpreter, "exit()");
  evaluateLine(interpreter, "quit");
  evaluateLine(interpreter, "1 + 1");
  EXPECT_EQ(quits, 2);
  // Outside a run nothing is installed, and calling exit does nothing.
  EXPECT_EQ(nativeExit({}).kind, ValueKind::Undefined);
  EXPECT_EQ(quits, 2);
}

TEST(InterpreterStart, BindsTheNineteenNames) {
  Interpreter interpreter;
  EXPECT_FALSE(interpreter.hasError());
  EXPECT_EQ(interpreter.errorText(), "");
  Scope& globals = interpreter.globalScope();
  // These 17 functions together with pi and e make the nineteen names.
  for (const char* name : {"Object", "exit", "quit", "print", "sin", "sinh", "asin", "cos", "cosh", "acos",
                           "tan", "tanh", "atan", "exp", "ln", "lg", "sqrt"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(globals.lookup(name), nullptr);
    EXPECT_EQ(globals.lookup(name)->kind, ValueKind::Function);
  }
  EXPECT_EQ(globals.lookup("exit")->native, globals.lookup("quit")->native);
  // Compared bit by bit, because the 15 digits a number is shown with would hide a difference in
  // the last places.
  EXPECT_EQ(script::bitCast<unsigned long long>(globals.lookup("pi")->toNumber()), 0x400921FB54442D18ULL);
  EXPECT_EQ(script::bitCast<unsigned long long>(globals.lookup("e")->toNumber()), 0x4005BF0A8B145769ULL);
  EXPECT_EQ(globals.lookup("x"), nullptr);
  // Names are case-sensitive: print is bound, Print is not.
  EXPECT_EQ(globals.lookup("Print"), nullptr);
}

// Empty text is not an unfinished line: it sets no error and leaves the line counter at 1, whereas
// "1+2" without a newline is reported as an unexpected end.
TEST(InterpreterRuns, EmptyTextReadsNothing) {
  Interpreter interpreter;
  EXPECT_EQ(interpreter.run("").kind, ValueKind::Undefined);
  EXPECT_FALSE(interpreter.hasError());
  EXPECT_EQ(interpreter.scanner().line, 1);
}

TEST(InterpreterRuns, ErrorStaysPendingUntilCleared) {
  Interpreter interpreter;
  interpreter.run("1 2\n");
  interpreter.run("3\n");
  EXPECT_TRUE(interpreter.hasError());
  interpreter.clearError();
  EXPECT_FALSE(interpreter.hasError());
  EXPECT_EQ(interpreter.errorText(), "near line 1: Error before the newline");
  interpreter.run("x\n");
  interpreter.run("y\n");
  EXPECT_EQ(interpreter.errorText(), "near line 4: Variable \"y\" is undefined");
}

// The value of a line without its newline is dropped, even though 1+2 was complete. The number in
// the report is that of the last finished line: 0 here, and 1 for "2\n3 +" in the table below.
TEST(InterpreterRuns, MissingFinalNewlineIsAnUnexpectedEnd) {
  Interpreter interpreter;
  const Value result = interpreter.run("1+2");
  EXPECT_EQ(result.kind, ValueKind::Undefined);
  EXPECT_EQ(interpreter.errorText(), "near line 0: Unexpected end of program\n");
}

struct TextCase {
  std::string text;
  std::string result;  // print text of run's value
  std::string error;   // empty: none
};
void PrintTo(const TextCase& row, std::ostream* out) { *out << ::testing::PrintToString(row.text); }

class LineLoop : public ::testing::TestWithParam<TextCase> {};

// The value and the error come from different lines: the value is that of the last line before the
// first failure, the error that of the last failure. For "x = 1", "1 2", "y = 2", "y" the value
// stays 1, although the lines after the failure run as well. The evaluator must end with nothing
// recorded and no replay under way, or the next text would begin with old tokens.
TEST_P(LineLoop, RunsEveryLineAndReportsTheLastFailure) {
  Interpreter interpreter;
  const Value result = interpreter.run(GetParam().text);
  EXPECT_EQ(printText(result), GetParam().result);
  EXPECT_EQ(interpreter.hasError() ? interpreter.errorText() : "", GetParam().error);
  EXPECT_FALSE(interpreter.evaluator().hasRecorded());
  EXPECT_FALSE(interpreter.evaluator().replaying);
}

// Two reports tell unbound from undefined. A name that was never bound is quoted, as u is; x was
// bound to the undefined result of print(1), so "x * 2" gives the report without a name. Blank
// lines count as lines that succeed, which is why "1\n\n" ends with the undefined value and not
// with 1.
INSTANTIATE_TEST_SUITE_P(
    Table, LineLoop,
    ::testing::Values(
        TextCase{"1+2\n", "3", ""}, TextCase{"\n", "<UNDEFINED>", ""}, TextCase{"1\n\n", "<UNDEFINED>", ""},
        TextCase{"x = 1\n1 2\ny = 2\ny\n", "1", "near line 2: Error before the newline"},
        TextCase{"1 2\n3 4\n", "<UNDEFINED>", "near line 2: Error before the newline"},
        TextCase{"if\nwhile\nx = 7\n", "<UNDEFINED>", "near line 2: Value Error"},
        TextCase{"a.b.c\n5\n", "<UNDEFINED>", "near line 1: Variable \"a\" is undefined"},
        TextCase{"4\na.1 + 2\n5\n", "4", "near line 2: Error after \".\""},
        // A malformed number met while skipping replaces the line's report.
        TextCase{"1 2 1.2.3 4\n5\n", "<UNDEFINED>", "near line 1: Bad number"},
        TextCase{"7\n1 2 1.2.3\n", "7", "near line 2: Bad number"},
        TextCase{"1 2 3", "<UNDEFINED>", "near line 0: Unexpected end of program\n"},
        TextCase{"2\nsqrt()\n3\n", "2", "near line 2: Unkown Error\n"},
        TextCase{"2\n3 +", "2", "near line 1: Unexpected end of program\n"},
        // A name that starts a sum: undefined, unbound, a function, at the
        // end of its line or before more of it, and over two texts' ends.
        TextCase{"u\n5\n", "<UNDEFINED>", "near line 1: Variable \"u\" is undefined"},
        TextCase{"u + 1 1.2.3\n5\n", "<UNDEFINED>", "near line 1: Bad number"},
        TextCase{"x = print(1)\nx * 2 u\n6\n", "<UNDEFINED>", "near line 2: Variable is undefined"},
        TextCase{"sqrt(16) + Object()\n", "<UNDEFINED>", "near line 1: Not a Number"},
        TextCase{"sqrt(16) + sin\n", "<UNDEFINED>", "near line 1: the function \"sin\" need at least one parameter"},
        TextCase{"v = 3\nv ^ 2 - v\n", "6", ""}, TextCase{"v = 3\nv", "3", "near line 1: Unexpected end of program\n"}));

// The line numbers are the positions of the rows, as each input is one line. Once sin is a number,
// "sin(1)" reads the 2 and stops at the parenthesis, hence the error before the newline. "Object
// o" takes the form of a binding call and so reports that Object is no function.
TEST(Sessions, BindingsPersistAndBuiltInsCanBeRebound) {
  expectSession({{"x = 4", "4"}, {"x * x", "16"}, {"pi = 3", "3"}, {"pi", "3"}, {"e = 1", "1"}, {"e", "1"},
                 {"sin = 2", "2"}, {"sin", "2"}, {"sin(1)", "near line 9: Error before the newline"},
                 {"Object = 5", "5"}, {"Object o", "near line 11: Not a function"}});
}

// A name rebound while its own line still reads it: the value read before
// stays, whether the old value is a plain number or carries members.
TEST(Sessions, RebindingDuringALineKeepsWhatWasRead) {
  // In "y = y + sqrt(y = 49)" the first y is read as 2 before the argument rebinds it: 2 + 7 = 9,
  // and the outer assignment comes last. In "x.a = sqrt(x = 16)" the member goes to the value x
  // had before, so x is 16 afterwards and has no a. "v = v.m + sqrt(v = 9)" gives 1 + 3 = 4.
  expectSession({{"y = 2", "2"}, {"y = y + sqrt(y = 49)", "9"}, {"y", "9"},
                 {"x = 1", "1"}, {"x.a = sqrt(x = 16)", "4"}, {"x", "16"},
                 {"x.a", "near line 7: Variable is undefined"},
                 {"v = 2", "2"}, {"v.m = 1", "1"}, {"v = v.m + sqrt(v = 9)", "4"}, {"v", "4"},
                 {"v.m", "near line 12: Variable is undefined"}});
}

// "p = o" copies the whole tree, so "p.m = 5" leaves o.m at 1, and the same holds three levels
// down for q. Assigning to o.a.b.c makes the members in between. An Object at the start of a sum
// ends the expression, which leaves "+ 1" over; as the right operand, or in parentheses, it is
// reported as not a number.
TEST(Sessions, ObjectsAreCopiedDeeply) {
  expectSession({{"o = Object()", "Object() {nativa code}"},
                 {"o.m", "near line 2: Variable is undefined"},
                 {"o.m = 1", "1"},
                 {"o.m + 1", "2"},
                 {"p = o", "Object() {nativa code}"},
                 {"p.m = 5", "5"},
                 {"o.m", "1"},
                 {"o.a.b.c = 3", "3"},
                 {"q = o", "Object() {nativa code}"},
                 {"q.a.b.c = 4", "4"},
                 {"o.a.b.c", "3"},
                 {"o + 1", "near line 12: Error before the newline"},
                 {"1 + o", "near line 13: Not a Number"},
                 {"(o)", "near line 14: Not a Number"},
                 {"pi.x = 2", "2"},
                 {"pi", "3.14159265358979"},
                 {"pi.x", "2"},
                 {"y = pi", "3.14159265358979"},
                 {"y.x", "near line 19: Variable is undefined"}});  // arithmetic results carry no members
}

// "print x" binds x to an undefined value, so reading x gives the report without a name. "Object k
// 5" fails at the 5, after the binding has been made, and k keeps its Object.
TEST(Sessions, BindingCalls) {
  expectSession({{"Object o", "Object() {nativa code}"},
                 {"o", "Object() {nativa code}"},
                 {"Object o.p", "Object() {nativa code}"},
                 {"o.p", "Object() {nativa code}"},
                 {"print x", "<UNDEFINED>"},
                 {"x", "near line 6: Variable is undefined"},
                 {"Object k 5", "near line 7: Error before the newline"},
                 {"k", "Object() {nativa code}"},
                 {"sqrt r(81)", "9"},
                 {"r", "9"}});
}

// In "a.b = a = 5" the inner assignment replaces the value that the outer one writes into. The
// outer write must still have a live target, and a is 5 afterwards. "o.c = o" stores a copy and
// not a reference, so no cycle arises and o.c.c.a can be read. In "sin(sin = 0)" the function is
// fetched before its argument rebinds the name.
TEST(Sessions, AssignmentsThatRebindWhatTheyAssignInto) {
  expectSession({{"o = Object()", "Object() {nativa code}"},
                 {"o.a = o.b = 1", "1"},
                 {"o.a + o.b", "2"},
                 {"a = Object()", "Object() {nativa code}"},
                 {"a.b = a = 5", "5"},
                 {"a", "5"},
                 {"o.a.b = o.a = 5", "5"},
                 {"o.a", "5"},
                 {"o.c = o", "Object() {nativa code}"},
                 {"o.c.c = o", "Object() {nativa code}"},
                 {"o.c.c.a", "5"},
                 // Exact cases only: C libraries may differ in a last digit.
                 {"sin(sin = 0)", "0"},
                 {"sin", "0"}});
}

TEST(Sessions, LineNumbersCountOverAllInputs) {
  expectSession({{"1", "1"}, {"2", "2"}, {"x", "near line 3: Variable \"x\" is undefined"},
                 // The malformed number ends its line, whose newline then opens the next input.
                 {"1.2.3", "near line 4: Bad number"},
                 {"y", "near line 5: Variable \"y\" is undefined"},
                 {"a.1", "near line 6: Error after \".\""},
                 {"b = 3", "3"},
                 {"c", "near line 8: Variable \"c\" is undefined"}});
}

// A result is shown through whatever the name print is bound to, so after the rebinding even "2 +
// 2" cannot be displayed, and the message has no line number.
TEST(Sessions, AReboundPrintIsReportedNotCalled) {
  expectSession({{"print = 1", "Cannot show the result: \"print\" is not a function"},
                 {"2 + 2", "Cannot show the result: \"print\" is not a function"}});
}

TEST(Reclaiming, DisplacedValuesDoNotAccumulate) {
  Feeder session;
  session.feed("x = 0");
  session.feed("o = Object()");
  session.feed("o.a.b = o.a = 5");
  // Counted after x and o have taken their final form, so the rounds below should leave the number
  // of live values unchanged.
  const auto before = Value::alive();
  for (int i = 0; i < 1'000'000; ++i) {
    session.interpreter.run("x = x + 1\n");
    // Runs in one round of a thousand: it replaces o.a while a member of o.a is being assigned,
    // the case in which a displaced value has to be kept for a while.
    if (i % 1000 == 0) session.interpreter.run("o.a.b = o.a = 5\n");
  }
  EXPECT_EQ(session.feed("x"), "1000000");
  EXPECT_EQ(Value::alive(), before);
  EXPECT_EQ(session.interpreter.globalScope().displacedCount(), 0u);
}

// The three texts stop in different places: in the middle of a line whose rest is skipped, after a
// look-ahead over "a.b", and at an unfinished sum. The inner block ends the interpreter before the
// count is taken, so current must be released as well.
TEST(Reclaiming, DestroyingTheInterpreterReleasesEveryToken) {
  {
    Interpreter interpreter;
    interpreter.run("if x = 1 while 2.5 <= (\n");
    interpreter.run("a.b c\n");
    interpreter.run("3 +");
  }
  EXPECT_EQ(TokenHandle::freshAlive(), 0);
}

}  // namespace
}  // namespace script

namespace script {
namespace {

// Leaves a session `bytes` more than it holds now.
void limitBudget(Feeder& session, std::int64_t bytes) {
  MemoryBudget& budget = session.interpreter.budget();
  // Start-up has already used part of the budget, so the limit is set relative to that. With 0
  // bytes, nothing further can be taken.
  budget.setLimit(budget.used() + bytes);
}

TEST(MemoryBudget, SelfCopiesPastTheBudgetFailAsExhaustedMemory) {
  Feeder session;
  limitBudget(session, 1 << 20);
  session.feed("o = Object()");
  std::string last;
  int inputs = 0;
  // Each pair of inputs doubles the tree; a few thousand nodes pass 1 MiB.
  while (inputs < 40 && last.find("Unkown Error") == std::string::npos) {
    last = session.feed("o.a = o");
    if (last.find("Unkown Error") == std::string::npos) last = session.feed("o.b = o");
    inputs += 2;
  }
  EXPECT_NE(last.find(": Unkown Error\n"), std::string::npos) << last;
  EXPECT_LT(inputs, 40);
  // Works with the budget nearly full: a single number takes the place of the large copy under
  // o.a, so a session can free itself again.
  EXPECT_EQ(session.feed("o.a = 1"), "1");
  EXPECT_EQ(session.feed("2 + 2"), "4");
}

// The budget is stated in the sizes of the 64-bit builds; a 32-bit build
// (WebAssembly) counts the same bytes for the same values and bindings, so
// that a calculation runs out at the same input everywhere.
TEST(MemoryBudget, CountsTheSameInEveryBuild) {
  Feeder session;
  const MemoryBudget& budget = session.interpreter.budget();
  std::int64_t before = budget.used();
  std::string bindings;
  for (int i = 0; i < 1000; ++i) bindings += "v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  session.interpreter.run(bindings);
  // About 300 bytes for each binding. The comparison is exact, so a change in what is charged for
  // a name, a binding or a value shows here.
  EXPECT_EQ(budget.used() - before, 299'898);
  session.feed("o = Object()");
  before = budget.used();
  int doublings = 0;
  for (; doublings < 12; ++doublings) session.feed(doublings % 2 == 0 ? "o.a = o" : "o.b = o");
  EXPECT_EQ(budget.used() - before, 142'138);
  limitBudget(session, 16 << 20);
  // Goes on from the 12 inputs above and keeps alternating between o.a and o.b. The count rises
  // only after an input that succeeded, so 20 means that twenty were stored and the next one ran
  // out.
  while (doublings < 40 && session.feed(doublings % 2 == 0 ? "o.a = o" : "o.b = o").find("Unkown Error") == std::string::npos) {
    ++doublings;
  }
  EXPECT_EQ(doublings, 20) << "the doubling that runs out";
}

// What a session keeps and what one line needs count against the budget:
// the names it met, the values of its bindings, the arguments of a call and
// the look-ahead. A line that needs more fails as exhausted memory, the
// session goes on, and the room a long line needed is given back.
TEST(MemoryBudget, NamesBindingsAndArgumentsCount) {
  // Gives back the text shown, the bytes the session still holds after the line, and the answer to
  // a simple line fed afterwards. The held bytes are computed before that second line runs, so it
  // does not distort them.
  const auto run = [](const std::string& line) {
    Feeder session;
    limitBudget(session, std::int64_t{4} << 20);
    const MemoryBudget& budget = session.interpreter.budget();
    const std::int64_t before = budget.used();
    const std::string shown = session.feed(line);
    const std::int64_t held = budget.used() - before;
    return std::pair{shown, std::pair{held, session.feed("2 + 2")}};
  };
  std::string names;
  std::string bindings = "sin(";
  std::string arguments = "sin(";
  for (int i = 0; i < 100'000; ++i) {
    names += " name" + std::to_string(i);
    bindings += "b" + std::to_string(i) + "=1,";
    arguments += "1,";
  }
  bindings += "1)";
  arguments += "1)";
  // The line of names fails at its first name; passing over the rest makes
  // words only while the budget lasts, and then reads bytes.
  const std::pair<std::string, std::string> rows[] = {
      {names, "near line 1: Variable \"name0\" is undefined"},
      {bindings, "near line 1: Unkown Error\n"},
      {arguments, "near line 1: Unkown Error\n"},
  };
  for (const auto& [line, error] : rows) {
    SCOPED_TRACE(error);
    const auto [shown, after] = run(line);
    EXPECT_EQ(shown, error);
    // Even a line that ran out may not leave the session holding more than the 4 MiB it was given.
    EXPECT_LE(after.first, std::int64_t{4} << 20);
    EXPECT_EQ(after.second, "4");
  }
  // Within the budget the same kinds of line run, and what they needed only
  // for themselves is given back.
  Feeder session;
  limitBudget(session, std::int64_t{64} << 20);
  const MemoryBudget& budget = session.interpreter.budget();
  const std::int64_t before = budget.used();
  EXPECT_EQ(session.feed(arguments), "0.841470984807897");
  // Of 100,001 arguments less than 64 KiB may stay charged. The result is sin(1), as the first
  // argument decides.
  EXPECT_LT(budget.used() - before, std::int64_t{64} << 10);
  EXPECT_EQ(session.feed(bindings), "0.841470984807897");
  // Here the room must not come back: the 100,000 names stay bound, and each holds at least one
  // Value.
  EXPECT_GT(budget.used() - before, std::int64_t{100'000} * std::int64_t(sizeof(Value)));
}

// Each session counts against a budget of its own, also with several on one
// thread: one that runs out leaves the others as they were, and what a
// session takes is never counted against the thread.
TEST(MemoryBudget, SessionsOnOneThreadKeepSeparateBudgets) {
  // Read while no session is running, so this is the thread's own budget; the last check compares
  // it again.
  const std::int64_t thread = MemoryBudget::active().used();
  Feeder small;
  Feeder large;
  limitBudget(small, 1 << 20);
  std::string names;
  for (int i = 0; i < 1000; ++i) names += " n" + std::to_string(i);
  small.feed(names);
  // The line fails at n0, but the words passed over afterwards were still stored and stay charged
  // to the session.
  EXPECT_GT(small.interpreter.budget().used(), 1000 * 8);
  const std::int64_t largeBefore = large.interpreter.budget().used();
  small.feed("o = Object()");
  large.feed("o = Object()");
  for (int i = 0; i < 40; ++i) {
    small.feed(i % 2 == 0 ? "o.a = o" : "o.b = o");
    // The large session stops after 12 inputs and stays within its budget, while the small one
    // goes on for 40 and runs out.
    if (i < 12) large.feed(i % 2 == 0 ? "o.a = o" : "o.b = o");
  }
  EXPECT_GT(small.interpreter.budget().failures(), 0);
  EXPECT_EQ(large.interpreter.budget().failures(), 0);
  EXPECT_LT(large.interpreter.budget().used() - largeBefore, std::int64_t{1} << 20);
  EXPECT_EQ(large.feed("o.a.a.a.a.a.a.a.a.a.a.a.b = 2"), "2");
  EXPECT_EQ(MemoryBudget::active().used(), thread);
}

// A value that outlives its session is still given back to the session's
// budget, which goes with it.
TEST(MemoryBudget, AValueMayOutliveItsSession) {
  // Declared outside the block so that it is still alive when the interpreter and its budget are
  // destroyed. The members counted below are a and b.
  Value kept;
  {
    Interpreter interpreter;
    kept = interpreter.run("o = Object()\no.a = 1\no.b = o\no\n");
  }
  EXPECT_EQ(kept.members.size(), 2u);
  // Releases the value after its session has ended, which is the moment under test: giving the
  // bytes back must not need the interpreter.
  kept = Value();
}

// A long member name is copied with every copy of its object: the budget
// counts its bytes, so doubling such an object fails after a few inputs
// instead of after the value count grows large.
TEST(MemoryBudget, LongMemberNamesCountByTheirBytes) {
  Feeder session;
  limitBudget(session, std::int64_t{64} << 20);
  const std::string name(1 << 20, 'n');
  session.feed("o = Object()");
  EXPECT_EQ(session.feed("o." + name + " = 1"), "1");
  std::string last;
  int inputs = 0;
  // Each input adds a copy of the whole object but replaces the older copy under the same member.
  // Starting from 1, the copies of the long name number 2, 4, 7, 12, 20, 33 and 54 after seven
  // inputs; the eighth would make 88, past the 64 MiB.
  while (inputs < 24 && last.find("Unkown Error") == std::string::npos) {
    last = session.feed(inputs % 2 == 0 ? "o.a = o" : "o.b = o");
    ++inputs;
  }
  EXPECT_NE(last.find(": Unkown Error\n"), std::string::npos) << last;
  EXPECT_LE(inputs, 8) << "64 copies of a 1 MiB name pass 64 MiB";
  EXPECT_EQ(session.feed("o = 0"), "0");
  EXPECT_EQ(session.feed("7"), "7");
  EXPECT_LT(session.interpreter.budget().used(), std::int64_t{4} << 20) << "released with the object";
}

// Rows for failures that are not script errors: the failing input, then
// probe inputs and what each must show. Nothing of the failed line may leak
// into the next input.
struct LeftoverRow {
  std::string failing;
  std::string shown;
  std::vector<Exchange> probes;
};
void PrintTo(const LeftoverRow& row, std::ostream* out) { *out << ::testing::PrintToString(row.failing); }

class FailedLineLeaksNothing : public ::testing::TestWithParam<LeftoverRow> {};

// The failing input and its probes share one session. Tokens still recorded, an unread rest of the
// line or a pending error would therefore change what a probe shows.
TEST_P(FailedLineLeaksNothing, ProbesShowTheirOwnResult) {
  Feeder session;
  EXPECT_EQ(session.feed(GetParam().failing), GetParam().shown);
  for (const Exchange& probe : GetParam().probes) {
    SCOPED_TRACE(probe.input);
    EXPECT_EQ(session.feed(probe.input), probe.shown);
  }
}

INSTANTIATE_TEST_SUITE_P(
    RangeFailures, FailedLineLeaksNothing,
    ::testing::Values(
        LeftoverRow{"sqrt 9-1", "near line 1: Unkown Error\n", {{"2+2", "4"}}},
        LeftoverRow{"sqrt()=5", "near line 1: Unkown Error\n", {{"0", "0"}}},
        LeftoverRow{"sqrt()1x", "near line 1: Unkown Error\n", {{"y = 5", "5"}, {"y", "5"}}},
        LeftoverRow{"sqrt() + 1", "near line 1: Unkown Error\n", {{"7", "7"}}},
        LeftoverRow{"sqrt()", "near line 1: Unkown Error\n", {{"7", "7"}, {"1 2", "near line 3: Error before the newline"}}},
        LeftoverRow{"exp 1 + 1.2.3", "near line 1: Bad number", {{"7", "7"}}},
        LeftoverRow{"ln 2 3", "near line 1: Unkown Error\n", {{"1 2", "near line 2: Error before the newline"}}},
        LeftoverRow{"x = lg", "near line 1: Unkown Error\n", {{"x", "near line 2: Variable \"x\" is undefined"}}}));

TEST(FailedLine, LinesAfterARangeFailureStillRun) {
  Interpreter interpreter;
  const Value result = interpreter.run("x = 1\nsqrt 4\ny = 2\n");
  EXPECT_EQ(interpreter.errorText(), "near line 2: Unkown Error\n");
  // The value stays that of the line before the failure, so the effect of "y = 2" has to be looked
  // up in the scope.
  EXPECT_EQ(result.number, 1);
  ASSERT_NE(interpreter.globalScope().lookup("y"), nullptr);
  EXPECT_EQ(interpreter.globalScope().lookup("y")->number, 2);
}

TEST(FailedLine, ExhaustedMemoryMidLineLeaksNothing) {
  Feeder session;
  limitBudget(session, 1 << 20);
  session.feed("o = Object()");
  std::string last;
  for (int i = 0; i < 40 && last.find("Unkown Error") == std::string::npos; ++i) {
    // At first this fails as a plain syntax error at the 1. Between the tries o grows, until
    // copying it into p no longer fits and the memory error takes its place.
    last = session.feed("p = o 1");
    if (last.find("Unkown Error") == std::string::npos) session.feed(i % 2 == 0 ? "o.a = o" : "o.b = o");
  }
  EXPECT_NE(last.find(": Unkown Error\n"), std::string::npos) << last;
  EXPECT_EQ(session.feed("7"), "7");
}

// A member that cannot be made fails its line, in every form a chain takes;
// the rest of the line is skipped and the next line runs.
TEST(FailedLine, MemberThatCannotBeMadeFailsItsLineOnly) {
  // The forms are an assignment, a sum, a plain read, a read with a token left over, and a binding
  // call. Each needs room that the limit of 0 further bytes denies.
  for (const std::string line : {"o.x.y = 1 2", "o.x.y + 1 2", "o.x.y", "o.x.y 2", "Object o.x.y"}) {
    SCOPED_TRACE(line);
    Feeder session;
    session.feed("o = Object()");
    limitBudget(session, 0);
    const Value result = session.interpreter.run(line + "\n7\n");
    EXPECT_EQ(session.interpreter.errorText(), "near line 2: Unkown Error\n");
    EXPECT_EQ(result.kind, ValueKind::Undefined);
    EXPECT_FALSE(session.interpreter.evaluator().hasRecorded());
    session.interpreter.clearError();
    // With room again, the same chain can be made and read, so the failed line has left o usable.
    session.interpreter.budget().setLimit(MemoryBudget::defaultLimit);
    EXPECT_EQ(session.feed("o.x.y = 3"), "3");
    EXPECT_EQ(session.feed("o.x.y + 1"), "4");
  }
}

// The line counter never wraps: it counts far past what 32 bits hold.
TEST(LineNumbers, CountPastThirtyTwoBits) {
  Feeder session;
  // This is 2^31 - 1, the largest signed 32-bit number, so the second input needs a value that
  // such a counter could not hold.
  session.interpreter.scanner().line = 2'147'483'647;
  EXPECT_EQ(session.feed("1 2"), "near line 2147483647: Error before the newline");
  EXPECT_EQ(session.feed("1 2"), "near line 2147483648: Error before the newline");
}

}  // namespace
}  // namespace script
