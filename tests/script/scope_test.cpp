// SPDX-License-Identifier: MIT
#include "script/runtime/scope.h"

#include <gtest/gtest.h>

#include "script/runtime/natives.h"

namespace script {
namespace {

// Puts the number on the heap, since bind is handed a unique_ptr and the scope becomes the value's
// owner.
std::unique_ptr<Value> number(double x) { return std::make_unique<Value>(Value::makeNumber(x)); }

TEST(ScopeBindings, LookupGivesTheStoredValueItself) {
  Scope scope;
  EXPECT_EQ(scope.lookup("x"), nullptr);
  scope.bind("x", number(1));
  // Writes through the returned pointer; the next lookup would still show 1 if lookup gave a copy.
  scope.lookup("x")->number = 7;
  EXPECT_EQ(scope.lookup("x")->number, 7);
}

TEST(ScopeBindings, BindReplacesAndKeepsTheDisplacedValueUntilReclaimed) {
  Scope scope;
  scope.bind("x", number(1));
  Value* old = scope.lookup("x");
  // Counted while the first value is bound. Rebinding makes two, and reclaiming the old one brings
  // the count back to this.
  const auto before = Value::alive();
  scope.bind("x", number(2));
  EXPECT_EQ(scope.lookup("x")->number, 2);
  EXPECT_EQ(old->number, 1);  // still alive: an evaluation may refer to it
  EXPECT_EQ(scope.displacedCount(), 1u);
  // From here on `old` dangles and must not be read.
  scope.reclaimDisplaced();
  EXPECT_EQ(scope.displacedCount(), 0u);
  EXPECT_EQ(Value::alive(), before);
}

TEST(ScopeBindings, DefineMakesAFunctionValue) {
  Scope scope;
  scope.define("f", nativePrint);
  const Value* f = scope.lookup("f");
  // Stops the test here on null, as the lines below dereference f.
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->kind, ValueKind::Function);
  EXPECT_EQ(f->native, &nativePrint);
  EXPECT_TRUE(f->members.empty());
  EXPECT_TRUE(f->text.empty());
}

TEST(ScopeBindings, InnermostScopeWinsAndBindStaysLocal) {
  auto outer = std::make_unique<Scope>();
  outer->bind("x", number(1));
  outer->bind("y", number(2));
  // The inner scope takes over the outer one, and a name it lacks is looked up there: y gives 2,
  // while z is in neither and gives null.
  Scope inner(std::move(outer));
  inner.bind("x", number(10));
  EXPECT_EQ(inner.lookup("x")->number, 10);
  EXPECT_EQ(inner.lookup("y")->number, 2);
  EXPECT_EQ(inner.lookup("z"), nullptr);
}

TEST(ScopeBindings, RetiredMembersStayAliveUntilReclaimed) {
  Scope scope;
  Members members;
  members["a"] = Value::makeNumber(1);
  // Points into the map itself, so it stays valid only if retire keeps the moved elements in
  // place.
  Value* inside = &members["a"];
  scope.retire(std::move(members));
  EXPECT_EQ(inside->number, 1);
  EXPECT_EQ(scope.displacedCount(), 1u);
  scope.reclaimDisplaced();
  EXPECT_EQ(scope.displacedCount(), 0u);
}

}  // namespace
}  // namespace script
