// SPDX-License-Identifier: MIT
// The Evaluator parses and evaluates in one pass: a token cursor with
// look-ahead recording and replay, the expression grammar, and the line loop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/runtime/errors.h"
#include "script/runtime/journal.h"
#include "script/runtime/scope.h"
#include "script/runtime/value.h"
#include "script/scanner/scanner.h"
#include "script/scanner/token.h"

namespace script {

class Interpreter;

// The replay queue: tokens recorded while looking ahead (a binding call's
// target name and the dot after it), handed out again from the front. One
// array, reused from line to line, so that recording allocates nothing
// after the first time.
class TokenQueue {
 public:
  std::size_t capacity() const { return tokens_.capacity(); }
  // Back to room for `count` tokens, when it has more; only while empty.
  void shrinkTo(std::size_t count);
  bool empty() const { return head_ == count_; }
  void push_back(TokenHandle token) {
    tokens_.push_back(std::move(token));
    ++count_;
  }
  TokenHandle pop_front() {
    TokenHandle token = std::move(tokens_[head_++]);
    if (head_ == count_) clear();
    return token;
  }
  void clear() {
    tokens_.clear();
    head_ = 0;
    count_ = 0;
  }

 private:
  BudgetVector<TokenHandle> tokens_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

// What sum, term, power and factor hand up: a number as a plain double, any
// other value (or a number that carries members) as a Value. Numbers are by
// far the most common operands, and a double costs nothing to make, pass on
// or drop.
class Operand {
 public:
  Operand(double number) : number_(number) {}         // NOLINT: a number is an operand
  Operand(Value value) : value_(std::move(value)) {}  // NOLINT: so is any value

  bool isNumber() const { return !value_ || value_->kind == ValueKind::Number; }
  // A number held as a plain double, not as a value.
  bool isPlainNumber() const { return !value_; }
  // The number; only for an operand that isNumber().
  double number() const { return value_ ? value_->number : number_; }
  double toNumber() const { return value_ ? value_->toNumber() : number_; }
  Value toValue() && { return value_ ? std::move(*value_) : Value::makeNumber(number_); }

 private:
  double number_ = 0;
  std::optional<Value> value_;
};

class Evaluator {
 public:
  // How deeply expressions may nest, counted by the entries of expression
  // and factor that are still open. One level of parentheses or unary sign
  // costs one entry (factor), an assignment one (expression), an argument
  // list two (factor, then expression). 200 entries keep the deepest
  // accepted expression well inside a 1 MiB stack in every build we make,
  // sanitizers included, and are far beyond what a calculator line needs.
  static constexpr int maxDepth = 200;

  Evaluator(Scanner& scanner, Scope& scope, Interpreter& interpreter)
      : scanner(scanner), scope(scope), interpreter(interpreter) {}
  Evaluator(const Evaluator&) = delete;
  Evaluator& operator=(const Evaluator&) = delete;

  // The token cursor. Nearly every token comes straight from the scanner,
  // so that path is inlined; replaying the queue is not.
  void advance() {
    if (replaying) return advanceReplaying();
    // A failing scan leaves current empty.
    current.reset();
    scanner.scanInto(current);
  }
  void advanceReplaying();
  void match(std::int32_t expected);
  void record(const TokenHandle& token);
  void startReplay() { replaying = true; }
  void discardRecorded() { recorded.clear(); }
  bool hasRecorded() const { return !recorded.empty(); }

  // The expression grammar.
  Value expression();
  Operand sum();
  Operand term();
  Operand power();
  Operand factor();
  Value& resolve();
  Value callFunction(Value& ref);

  // The line loop: runs the scanner's source line by line and returns the
  // value of the last line completed before the first failure.
  Value runProgram();

  // The room of the working arrays, which counts against the memory budget.
  // A preview puts it back as it was, so that a session that previews keeps
  // exactly the room of one that does not, and meets the budget alike.
  struct Room {
    std::size_t recorded;
    std::size_t arguments;
    std::size_t chain;
  };
  Room room() const { return {recorded.capacity(), arguments_.capacity(), chain_.capacity()}; }
  void restoreRoom(const Room& room);

  // Gives back the room one long line made the working arrays grow to.
  void releaseLongLineRoom() {
    if (arguments_.capacity() > roomKept || chain_.capacity() > roomKept) [[unlikely]] releaseArrays();
  }

  // Drops what is known about the words numbered above `count`: the scanner
  // has taken them back, and their numbers will go to other words.
  void forgetWordsAfter(std::size_t count) {
    if (bindings_.size() > count + 1) bindings_.resize(count + 1);
  }

  Scanner& scanner;
  TokenHandle current;
  Scope& scope;
  TokenQueue recorded;
  bool replaying = false;
  Interpreter& interpreter;
  // While set, every change to bindings and values goes through it, so that
  // the input can be taken back (a preview); values are then never reclaimed
  // behind its back.
  Journal* journal = nullptr;

 private:
  class DepthGuard;
  void store(Value& target, Value value);
  // Where the binding of a word lives, or null: from what the word met last
  // while the scope's epoch holds, else looked up and kept.
  Scope::Slot* slotOf(const WordToken& word) {
    if (word.index < bindings_.size()) {
      const KnownBinding& known = bindings_[word.index];
      if (known.word == &word && known.epoch == scope.epoch()) return known.slot;
    }
    return findSlot(word);
  }
  Scope::Slot* findSlot(const WordToken& word);
  void bindName(const WordToken& word, const Value& value);
  Value& member(Value& owner, const std::string& name);
  void readChain();
  Value& resolveChain();
  Value bindingCall();
  void sumRest(Operand& acc);
  void termRest(Operand& acc);
  void powerRest(Operand& acc);
  // Whether the rest of a sum, term or power has anything to do after its
  // first operand: an operator of its level follows, or the operand is not
  // a plain number (the rest turns a value into a number, or stops there).
  bool sumGoesOn(const Operand& first) const {
    return !first.isPlainNumber() || current.is('+') || current.is('-');
  }
  bool termGoesOn(const Operand& first) const {
    return !first.isPlainNumber() || current.is('*') || current.is('/');
  }
  bool powerGoesOn(const Operand& first) const { return !first.isPlainNumber() || current.is('^'); }
  Operand valueFactor(Value& ref) {
    if (ref.isPlainNumber()) return ref.number;
    return valueFactorGenerally(ref);
  }
  Operand valueFactorGenerally(Value& ref);
  Operand signedOrGroupedFactor();
  void reclaimDisplaced();
  bool skipRestOfLine(std::int64_t line);
  bool recoverFromFailedLine(Failure failure);
  void abandonLine();

  void releaseArrays();
  static constexpr std::size_t roomKept = 4096;

  int depth_ = 0;
  // The arguments of the calls in progress, innermost last: each call
  // passes its own stretch to the native and drops it afterwards.
  BudgetVector<Value, valueBytes> arguments_;
  // Where each word was last found in the scope, by word number: looking a
  // name up again costs no search while the scope's bindings keep their
  // places.
  struct KnownBinding {
    const WordToken* word = nullptr;
    std::uint64_t epoch = 0;
    Scope::Slot* slot = nullptr;
  };
  // One entry a word at most: the scanner counts it in each word's cost
  // against the budget, so that a preview may grow it without changing what
  // the budget holds.
  std::vector<KnownBinding> bindings_;
  // The names of the chain read ahead, first to last.
  BudgetVector<const WordToken*, pointerBytes> chain_;
};

}  // namespace script
