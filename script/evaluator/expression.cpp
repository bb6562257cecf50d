// SPDX-License-Identifier: MIT
// The expression grammar, evaluated while it is parsed.
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "script/evaluator/evaluator.h"

#include "script/inlining.h"
#include "script/runtime/errors.h"

namespace script {
namespace {

[[noreturn]] void notANumber() { throw ScriptError(messages::notANumber); }
[[noreturn]] void valueError() { throw ScriptError(messages::valueError); }
[[noreturn]] void variableIsUndefined() { throw ScriptError(messages::variableIsUndefined); }
[[noreturn]] void errorAfterDot() { throw ScriptError(messages::errorAfterDot); }
[[noreturn]] void notAFunction() { throw ScriptError(messages::notAFunction); }
[[noreturn]] void nestedTooDeeply() { throw ScriptError(messages::nestedTooDeeply); }

bool isName(const TokenHandle& token) { return token.is(TokenTag::Identifier); }

}  // namespace

// Counts the open entries of the recursive routines; past the limit the
// expression fails instead of running the stack out.
class Evaluator::DepthGuard {
 public:
  explicit DepthGuard(Evaluator& evaluator) : depth_(evaluator.depth_) {
    if (depth_ >= maxDepth) nestedTooDeeply();
    ++depth_;
  }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  ~DepthGuard() { --depth_; }

 private:
  int& depth_;
};

// Assigns a value to a resolved member. The member's old tree is retired,
// not released: an outer assignment of the same statement may still hold a
// reference into it (o.a.b = o.a = 5).
void Evaluator::store(Value& target, Value value) {
  if (journal != nullptr) {
    journal->assign(target, std::move(value));
    return;
  }
  if (target.members.empty()) {
    target = std::move(value);
    return;
  }
  Members old = std::exchange(target.members, {});
  target = std::move(value);
  scope.retire(std::move(old));
}

namespace {

// Room for exactly `count` elements, when the vector has more; its elements
// go (they are empty or a cache between inputs). The old room is given back
// before the new is taken, so that this stays within the budget.
template <class Vector>
void shrinkRoom(Vector& vector, std::size_t count) {
  if (vector.capacity() <= count) return;
  Vector().swap(vector);
  vector.reserve(count);
}

}  // namespace

void TokenQueue::shrinkTo(std::size_t count) {
  if (empty()) shrinkRoom(tokens_, count);
}

void Evaluator::restoreRoom(const Room& room) {
  recorded.shrinkTo(room.recorded);
  shrinkRoom(arguments_, room.arguments);
  shrinkRoom(chain_, room.chain);
}

// Between runs, when nothing is on them.
void Evaluator::releaseArrays() {
  if (arguments_.capacity() > roomKept) decltype(arguments_)().swap(arguments_);
  if (chain_.capacity() > roomKept) decltype(chain_)().swap(chain_);
}

Scope::Slot* Evaluator::findSlot(const WordToken& word) {
  Scope::Slot* slot = scope.findSlot(word.lexeme);
  if (slot != nullptr) {
    if (word.index >= bindings_.size()) bindings_.resize(word.index + 1);
    bindings_[word.index] = KnownBinding{&word, scope.epoch(), slot};
  }
  return slot;
}

void Evaluator::bindName(const WordToken& word, const Value& value) {
  if (journal != nullptr) {
    journal->bind(scope, word.lexeme, std::make_unique<Value>(value));
  } else if (Scope::Slot* slot = slotOf(word)) {
    // A plain number replacing a plain number is written in place: nothing
    // can refer into a value without members, and an evaluation holds no
    // reference to a bound number itself, so keeping the old one until the
    // line ends would serve no one.
    if (Value* bound = slot->get(); bound != nullptr && bound->isPlainNumber() && value.isPlainNumber()) {
      bound->number = value.number;
      bound->native = value.native;
      return;
    }
    scope.bind(*slot, std::make_unique<Value>(value));
  } else {
    scope.bind(word.lexeme, std::make_unique<Value>(value));
  }
}

Value& Evaluator::member(Value& owner, const std::string& name) {
  return journal != nullptr ? journal->member(owner, name) : memberOf(owner, name);
}

// expression -> chain "=" expression
//             | chain chain [ "(" [ expression { "," expression } ] ")" ]
//             | sum
// The chain is read ahead and its names kept aside; the token after it (X)
// selects the form: "=" assigns to the chain, a name makes a binding call,
// and anything else goes on as a sum whose first factor is the chain.
Value Evaluator::expression() {
  DepthGuard guard(*this);
  if (!isName(current)) return sum().toValue();
  readChain();
  if (current.is('=')) {
    if (chain_.size() == 1) {
      const WordToken& name = *chain_[0];
      advance();
      Value value = expression();
      // Bound only now: a failing right side leaves the old binding, and the
      // right side sees it (x = x + 1).
      bindName(name, value);
      return value;
    }
    Value& target = resolveChain();
    match('=');
    store(target, expression());
    return target;
  }
  if (isName(current)) return bindingCall();
  // What factor does with a chain, with factor's own entry counted, then
  // the rests of power, term and sum, as sum() would go on from it.
  Operand head = [&] {
    DepthGuard factorEntry(*this);
    return valueFactor(resolveChain());
  }();
  if (powerGoesOn(head)) powerRest(head);
  if (termGoesOn(head)) termRest(head);
  if (sumGoesOn(head)) sumRest(head);
  return std::move(head).toValue();
}

// chain -> name { "." name }, read ahead: the names go aside, first to last,
// and the cursor stops on the token after the chain.
void Evaluator::readChain() {
  chain_.assign(1, &current.word());
  advance();
  while (current.is('.')) {
    advance();
    if (!isName(current)) errorAfterDot();
    chain_.push_back(&current.word());
    advance();
  }
}

// The value that the chain read ahead denotes; members are created on first
// use, by reading as well as by writing.
Value& Evaluator::resolveChain() {
  Scope::Slot* slot = slotOf(*chain_[0]);
  if (slot == nullptr) throw ScriptError(messages::undefinedVariable(chain_[0]->lexeme));
  Value* value = slot->get();
  for (std::size_t i = 1; i < chain_.size(); ++i) value = &member(*value, chain_[i]->lexeme);
  return *value;
}

// A binding call, with the cursor on its second chain: the first names the
// function, the second what its result is bound to. Whether that is a name
// or a member is known only after the token that follows it; a member chain
// is then recorded and replayed into resolve().
Value Evaluator::bindingCall() {
  Value& function = resolveChain();
  const WordToken& name = current.word();
  advance();
  if (current.is('.')) {
    recorded.push_back(TokenHandle::shared(name));
    record(current);
    startReplay();
    advance();
    Value& target = resolve();
    store(target, callFunction(function));
    return target;
  }
  Value value = callFunction(function);
  bindName(name, value);
  return value;
}

// sum -> term { ("+" | "-") term }
Operand Evaluator::sum() {
  Operand result = term();
  if (sumGoesOn(result)) sumRest(result);
  return result;
}

// The rest of a sum whose first term is `acc`, added into it. Out of line:
// a term alone, the common case, then costs sum() next to nothing. The
// rests of the three levels also finish a sum whose first factor is a chain
// that expression() has read ahead.
void Evaluator::sumRest(Operand& acc) {
  if (!acc.isNumber()) return;
  double number = acc.number();
  while (current.is('+') || current.is('-')) {
    const bool plus = current.is('+');
    advance();
    const Operand right = term();
    if (!right.isNumber()) notANumber();
    number = plus ? number + right.number() : number - right.number();
  }
  acc = number;
}

// term -> power { ("*" | "/") power }
Operand Evaluator::term() {
  Operand result = power();
  if (termGoesOn(result)) termRest(result);
  return result;
}

void Evaluator::termRest(Operand& acc) {
  if (!acc.isNumber()) return;
  double number = acc.number();
  while (current.is('*') || current.is('/')) {
    const bool times = current.is('*');
    advance();
    const Operand right = power();
    if (!right.isNumber()) notANumber();
    number = times ? number * right.number() : number / right.number();
  }
  acc = number;
}

// power -> factor { "^" factor }, folded from the left: 2^3^2 is 64.
Operand Evaluator::power() {
  Operand result = factor();
  if (powerGoesOn(result)) powerRest(result);
  return result;
}

void Evaluator::powerRest(Operand& acc) {
  if (!acc.isNumber()) return;
  double number = acc.number();
  while (current.is('^')) {
    advance();
    const Operand right = factor();
    if (!right.isNumber()) notANumber();
    number = std::pow(number, right.number());
  }
  acc = number;
}

// factor -> "+" factor | "-" factor | number | chain | "(" sum ")"
// Numbers and chains are read here; the other forms, and the error when
// none applies, in signedOrGroupedFactor.
Operand Evaluator::factor() {
  DepthGuard guard(*this);
  if (current.is(TokenTag::Number)) {
    const double number = current.numberValue();
    advance();
    return number;
  }
  if (isName(current)) return valueFactor(resolve());
  return signedOrGroupedFactor();
}

BRANTEL_NOINLINE Operand Evaluator::signedOrGroupedFactor() {
  if (current.is('+')) {
    // No kind check: "+" applied to an Object yields the Object.
    advance();
    return factor();
  }
  if (current.is('-')) {
    advance();
    const Operand operand = factor();
    if (!operand.isNumber()) notANumber();
    return -operand.number();
  }
  if (current.is('(')) {
    advance();
    const double number = sum().toNumber();
    match(')');
    return number;
  }
  valueError();
}

// A factor that is a resolved chain: its value, or what calling it gives.
// A plain number, the common case, is read inline (valueFactor).
BRANTEL_NOINLINE Operand Evaluator::valueFactorGenerally(Value& ref) {
  if (ref.kind == ValueKind::Undefined) variableIsUndefined();
  if (ref.kind == ValueKind::Function) {
    Value result = callFunction(ref);
    if (result.isPlainNumber()) return result.number;
    return result;
  }
  // Reading a value copies it, members and all; a plain number has none.
  if (ref.isPlainNumber()) return ref.number;
  return Value(ref);
}

// chain -> name { "." name }; members are created on first use, by reading
// as well as by writing.
Value& Evaluator::resolve() {
  if (!isName(current)) throw ScriptError(messages::notAVariable);
  Scope::Slot* slot = slotOf(current.word());
  if (slot == nullptr) throw ScriptError(messages::undefinedVariable(current.lexeme()));
  Value* value = slot->get();
  advance();
  while (current.is('.')) {
    advance();
    // Any word token names a member here, reserved words included.
    if (current.isFresh()) errorAfterDot();
    value = &member(*value, current.lexeme());
    advance();
  }
  return *value;
}

// call -> [ "(" [ expression { "," expression } ] ")" ]
Value Evaluator::callFunction(Value& ref) {
  if (ref.kind != ValueKind::Function) notAFunction();
  // Taken now: the arguments may rebind the function's name, and the call
  // goes to the function that was named.
  const NativeFunction native = ref.native;
  // This call's arguments go on the shared stack after those of the calls
  // that enclose it, and leave it however the call ends.
  struct ArgumentsScope {
    BudgetVector<Value, valueBytes>& stack;
    const std::size_t base = stack.size();
    ~ArgumentsScope() { stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(base), stack.end()); }
  } scope{arguments_};
  if (current.is('(')) {
    match('(');
    if (!current.is(')')) {
      arguments_.push_back(expression());
      while (current.is(',')) {
        advance();
        arguments_.push_back(expression());
      }
    }
    match(')');
  }
  return native(Arguments(arguments_).subspan(scope.base));
}

}  // namespace script
