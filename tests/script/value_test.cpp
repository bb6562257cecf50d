// SPDX-License-Identifier: MIT
#include "script/runtime/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "script/runtime/errors.h"
#include "script/runtime/natives.h"

namespace script {
namespace {

// Starts from the object nativeObject makes without arguments and moves the member in, so nested
// calls build nested objects.
Value objectWith(const std::string& name, Value member) {
  Value object = nativeObject({});
  object.members.emplace(name, std::move(member));
  return object;
}

TEST(ValueBasics, NewValueIsUndefinedAndEmpty) {
  const Value value;
  EXPECT_EQ(value.kind, ValueKind::Undefined);
  EXPECT_TRUE(value.members.empty());
  EXPECT_TRUE(value.text.empty());
}

TEST(ValueCopy, CopiesAreDeepAtEveryLevel) {
  Value a = objectWith("x", objectWith("y", Value::makeNumber(1)));
  a.text = "shown";
  Value b = a;
  // Changes one value and adds another two levels down in the copy; neither may show in a.
  b.members["x"].members["y"].number = 2;
  b.members["x"].members["z"] = Value::makeNumber(3);
  EXPECT_EQ(a.members["x"].members["y"].number, 1);
  EXPECT_EQ(a.members["x"].members.count("z"), 0u);
  EXPECT_EQ(b.text, "shown");

  // Assignment to an existing value is checked apart from the copy construction above: clearing c
  // must leave b whole.
  Value c;
  c = b;
  c.members.clear();
  EXPECT_EQ(b.members["x"].members["z"].number, 3);
}

TEST(ValueCopy, SelfAssignmentChangesNothing) {
  Value a = objectWith("x", Value::makeNumber(1));
  // The reference keeps compilers from warning about a plain self-assignment.
  Value& same = a;
  a = same;
  EXPECT_EQ(a.kind, ValueKind::Object);
  EXPECT_EQ(a.members.at("x").number, 1);
}

TEST(ValueCopy, AssigningAMemberOfItselfKeepsTheMember) {
  Value a = objectWith("x", objectWith("y", Value::makeNumber(5)));
  // The source lives inside the target, so an assignment that cleared a's members first would
  // destroy what it is about to copy. Afterwards a is the former x, with y directly in it.
  a = a.members.at("x");
  EXPECT_EQ(a.members.at("y").number, 5);
}

TEST(ValueCopy, FunctionCopyCallsTheSameNative) {
  const Value print = Value::makeFunction(nativePrint);
  const Value copy = print;
  EXPECT_EQ(copy.kind, ValueKind::Function);
  EXPECT_EQ(copy.native, &nativePrint);
}

TEST(ValueCopy, NumbersCarryTheirMembers) {
  Value pi = Value::makeNumber(3.14);
  pi.members["x"] = Value::makeNumber(2);
  const Value copy = pi;
  EXPECT_EQ(copy.toNumber(), 3.14);
  EXPECT_EQ(copy.members.at("x").number, 2);
}

TEST(ValueConversion, ToNumber) {
  EXPECT_EQ(Value::makeNumber(std::numeric_limits<double>::infinity()).toNumber(),
            std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(Value::makeNumber(std::nan("")).toNumber()));
  // One value of each kind without a number: undefined, function and object.
  for (const Value& other : {Value(), Value::makeFunction(nativeObject), nativeObject({})}) {
    try {
      (void)other.toNumber();
      // Reached only if toNumber returned; it records a failure without throwing, so the handler
      // below does not run.
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& error) {
      EXPECT_STREQ(error.what(), "Not a Number");
    }
  }
}

TEST(ValueLifetime, EveryValueIsReleased) {
  // The count covers values living elsewhere too, so the test compares with this start and not
  // with zero.
  const auto before = Value::alive();
  {
    Value a = objectWith("x", objectWith("y", Value::makeNumber(1)));
    Value b = a;
    b = Value::makeNumber(2);
    // The moved-from b is still a value, and its destructor must count it down exactly once.
    a = std::move(b);
  }
  EXPECT_EQ(Value::alive(), before);
}

}  // namespace
}  // namespace script
