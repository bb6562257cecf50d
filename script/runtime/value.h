// SPDX-License-Identifier: MIT
// Value: what every expression evaluates to. Values are copied deeply, so no
// two variables share an object; copying and releasing never recurse, so a
// member tree of any depth fits on any stack.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/runtime/budget.h"

namespace script {

enum class ValueKind : std::int32_t { Undefined = 0, Number = 1, Function = 2, Object = 3 };

struct Value;

// A plain function with no bound state: it receives the argument list (the
// caller's own temporaries, made for this call alone) and returns a Value,
// or raises a ScriptError.
using Arguments = std::span<const Value>;
using NativeFunction = Value (*)(Arguments arguments);

// What a value and a member's node (its name and value with the map's
// links) count against the memory budget: their sizes in the reference
// layout of budget.h.
inline constexpr std::size_t valueBytes = 80;
inline constexpr std::size_t memberBytes = 144;

// Members live in the map's own nodes, so a reference to one stays valid
// while others are added beside it. Nodes and names count against the
// memory budget.
using Members = std::map<Name, Value, NameOrder, BudgetAllocator<std::pair<const Name, Value>, 0, memberBytes>>;

// A deep copy of a member tree, made without recursion, with the same shape
// and order as the source.
Members copyMembers(const Members& source);

// A display text, nearly always empty: held apart, so that a value without
// one (nearly every value) carries a single null pointer, which costs little
// to make, move and destroy. Copies are deep.
class DisplayText {
 public:
  DisplayText() noexcept = default;
  DisplayText(const DisplayText& other) : text_(other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr) {}
  DisplayText(DisplayText&&) noexcept = default;
  DisplayText& operator=(const DisplayText& other) {
    if (this != &other) text_ = other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr;
    return *this;
  }
  DisplayText& operator=(DisplayText&&) noexcept = default;
  DisplayText& operator=(std::string_view text) {
    if (text.empty()) {
      text_.reset();
    } else if (text_) {
      text_->assign(text);
    } else {
      text_ = std::make_unique<std::string>(text);
    }
    return *this;
  }

  bool empty() const { return text_ == nullptr; }
  std::string_view view() const { return text_ ? std::string_view(*text_) : std::string_view(); }
  operator std::string_view() const { return view(); }  // NOLINT: reads as the text it holds
  friend bool operator==(const DisplayText& a, std::string_view b) { return a.view() == b; }

 private:
  std::unique_ptr<std::string> text_;
};

struct Value {
  Members members;
  ValueKind kind = ValueKind::Undefined;
  // One slot in the design: number for a Number, native for a Function. Kept
  // as two fields so that copying "the whole slot" never reads a union member
  // that is not active.
  double number = 0;
  NativeFunction native = nullptr;
  DisplayText text;

  // Values are made and dropped at every step of an evaluation, so the
  // common case (no members) is defined here and inlined.
  Value() noexcept { ++alive_; }
  // The members are copied first: if that fails, this value is not counted.
  Value(const Value& other)
      : members(other.members.empty() ? Members() : copyMembers(other.members)),
        kind(other.kind),
        number(other.number),
        native(other.native),
        text(other.text) {
    ++alive_;
  }
  // A value moved from keeps no members.
  Value(Value&& other) noexcept
      : members(std::move(other.members)),
        kind(other.kind),
        number(other.number),
        native(other.native),
        text(std::move(other.text)) {
    other.members.clear();
    ++alive_;
  }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    kind = other.kind;
    number = other.number;
    native = other.native;
    text = std::move(other.text);
    if (other.members.empty()) {
      if (!members.empty()) releaseTree();
      return *this;
    }
    // Taken before the old tree goes: other may live inside it.
    Members taken = std::move(other.members);
    other.members.clear();
    if (!members.empty()) releaseTree();
    members = std::move(taken);
    return *this;
  }
  ~Value() {
    --alive_;
    if (!members.empty()) releaseTree();
  }

  // Values bound to names are made and released at every assignment: their
  // storage is kept for the next ones instead of going back to the heap.
  static void* operator new(std::size_t size);
  static void operator delete(void* pointer, std::size_t size) noexcept;

  static Value makeNumber(double number) noexcept {
    Value value;
    value.kind = ValueKind::Number;
    value.number = number;
    return value;
  }
  static Value makeFunction(NativeFunction native) noexcept {
    Value value;
    value.kind = ValueKind::Function;
    value.native = native;
    return value;
  }

  // A number with neither members nor text: all there is to it is `number`.
  bool isPlainNumber() const { return kind == ValueKind::Number && members.empty() && text.empty(); }

  // The number of a Number value; anything else raises "Not a Number".
  double toNumber() const {
    if (kind != ValueKind::Number) notANumber();
    return number;
  }

  // Values alive on this thread; tests use it to see that displaced values
  // are reclaimed.
  static std::int64_t alive() { return alive_; }

 private:
  [[noreturn]] static void notANumber();
  void releaseTree() noexcept;
  // Constant-initialised here, so that every use reads the thread's own
  // counter directly.
  static inline thread_local std::int64_t alive_ = 0;
};
static_assert(!referenceLayout || sizeof(Value) == valueBytes);

// The member of `value` with this name, inserted as an Undefined Value first
// when it does not exist yet.
Value& memberOf(Value& value, std::string_view name);

// Releases a member tree without recursion.
void releaseMembers(Members&& members) noexcept;

}  // namespace script
