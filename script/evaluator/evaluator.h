// SPDX-License-Identifier: MIT
// The Evaluator parses and evaluates in one pass: a token cursor with
// look-ahead recording and replay, the expression grammar, and the line loop.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "script/runtime/errors.h"
#include "script/runtime/journal.h"
#include "script/runtime/scope.h"
#include "script/runtime/value.h"
#include "script/scanner/scanner.h"
#include "script/scanner/token.h"

namespace script {

class Interpreter;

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

  // The token cursor.
  void advance();
  void match(std::int32_t expected);
  void record(const TokenHandle& token);
  void startReplay() { replaying = true; }
  void discardRecorded() { recorded.clear(); }
  bool hasRecorded() const { return !recorded.empty(); }
  const Token& lastRecorded() const { return *recorded.back(); }

  // The expression grammar.
  Value expression();
  Value sum();
  Value term();
  Value power();
  Value factor();
  Value& resolve();
  Value callFunction(Value& ref);

  // The line loop: runs the scanner's source line by line and returns the
  // value of the last line completed before the first failure.
  Value runProgram();

  Scanner& scanner;
  TokenHandle current;
  Scope& scope;
  std::deque<TokenHandle> recorded;
  bool replaying = false;
  Interpreter& interpreter;
  // While set, every change to bindings and values goes through it, so that
  // the input can be taken back (a preview); values are then never reclaimed
  // behind its back.
  Journal* journal = nullptr;

 private:
  class DepthGuard;
  void store(Value& target, Value value);
  void bindName(const std::string& name, const Value& value);
  Value& member(Value& owner, const std::string& name);
  void reclaimDisplaced();
  void reportFailure(std::int64_t lineNumber, const char* suffix);
  void reportLineFailure(std::string_view message);
  bool skipRestOfLine();
  bool recoverFromFailedLine(std::string_view message);
  void abandonLine();

  int depth_ = 0;
};

}  // namespace script
