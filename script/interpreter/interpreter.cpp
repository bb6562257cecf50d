// SPDX-License-Identifier: MIT
#include "script/interpreter/interpreter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>

#include "script/inlining.h"
#include "script/runtime/budget.h"
#include "script/runtime/errors.h"
#include "script/runtime/format.h"
#include "script/runtime/journal.h"
#include "script/runtime/natives.h"

namespace script {
namespace {

std::unique_ptr<Value> constant(unsigned long long bits) {
  return std::make_unique<Value>(Value::makeNumber(std::bit_cast<double>(bits)));
}

}  // namespace

Interpreter::Interpreter() : evaluator_(scanner_, globals_, *this) {
  globals_.define("Object", nativeObject);
  globals_.define("exit", nativeExit);
  globals_.define("quit", nativeExit);
  globals_.define("print", nativePrint);
  globals_.bind("pi", constant(piBits));
  globals_.bind("e", constant(eBits));
  for (const MathNative& math : mathNatives()) globals_.define(std::string(math.name), math.native);
}

// Taken into both of its callers: a line's run then costs one call less.
BRANTEL_INLINE Value Interpreter::runSource() {
  const QuitHandlerScope quit(&quitHandler_);
  // After the run, however it ends: what one long line needed is not kept.
  struct ReleaseRoom {
    Interpreter& interpreter;
    ~ReleaseRoom() {
      interpreter.scanner_.releaseLongLineRoom();
      interpreter.evaluator_.releaseLongLineRoom();
    }
  } release{*this};
  try {
    return evaluator_.runProgram();
  } catch (...) {
    // The line loop catches every failure of a line; this only guards
    // against one while it was reporting (memory exhaustion).
    try {
      reportError(messages::nearLine + std::to_string(scanner_.line - 1) + messages::unknownError);
    } catch (...) {
      errorPending_ = true;
    }
    return Value();
  }
}

Value Interpreter::run(std::string source) {
  scanner_.setSource(std::move(source));
  return runSource();
}

Value Interpreter::runLine(std::string_view line) {
  scanner_.setSourceLine(line);
  return runSource();
}

std::optional<Interpreter::Preview> Interpreter::preview(std::string_view line) {
  // Saved: what a run changes outside the bindings and values, which the
  // journal takes care of.
  std::string savedError = std::move(lastError_);
  lastError_.clear();
  const bool savedPending = std::exchange(errorPending_, false);
  Scanner::Checkpoint scanned = scanner_.checkpoint();
  TokenHandle savedCurrent = std::move(evaluator_.current);
  const Evaluator::Room savedRoom = evaluator_.room();
  // Between inputs nothing is recorded; the queue keeps its array then.
  TokenQueue savedRecorded;
  if (!evaluator_.recorded.empty()) savedRecorded = std::exchange(evaluator_.recorded, {});
  const bool savedReplaying = std::exchange(evaluator_.replaying, false);
  const std::int64_t savedLimit = MemoryBudget::limit();
  const std::int64_t failuresBefore = MemoryBudget::failures();
  MemoryBudget::setLimit(std::min(savedLimit, MemoryBudget::used() + previewBudget));

  Journal journal;
  evaluator_.journal = &journal;
  std::optional<Preview> shown;
  try {
    const std::function<void()> ignoreQuit = [] {};
    const QuitHandlerScope quit(&ignoreQuit);
    std::string source(line);
    source += '\n';
    scanner_.setSource(std::move(source));
    Value result = evaluator_.runProgram();
    if (errorPending_) {
      std::string_view text = lastError_;
      // "near line N: message": the message alone.
      if (const auto colon = text.find(": "); text.starts_with(messages::nearLine) && colon != text.npos) {
        text.remove_prefix(colon + 2);
      }
      if (text.ends_with('\n')) text.remove_suffix(1);
      shown = Preview{true, std::string(text)};
    } else if (const Value* print = this->print(); print == nullptr || print->kind != ValueKind::Function) {
      shown = Preview{true, messages::printNotAFunction};
    } else if (print->native == nativePrint) {
      shown = Preview{false, printText(result)};
    }
  } catch (...) {
    shown.reset();
  }
  if (MemoryBudget::failures() != failuresBefore) shown.reset();

  evaluator_.journal = nullptr;
  evaluator_.current = std::move(savedCurrent);
  evaluator_.recorded.clear();
  if (!savedRecorded.empty()) evaluator_.recorded = std::move(savedRecorded);
  evaluator_.replaying = savedReplaying;
  journal.undo();
  const std::size_t wordsBefore = scanned.made;
  scanner_.rollback(std::move(scanned));
  evaluator_.forgetWordsAfter(wordsBefore);
  MemoryBudget::setLimit(savedLimit);
  // Less room than the preview gave back; should even that fail, the arrays
  // are left empty, which the next input grows again.
  try {
    evaluator_.restoreRoom(savedRoom);
  } catch (...) {
  }
  lastError_ = std::move(savedError);
  errorPending_ = savedPending;
  return shown;
}

const Value* Interpreter::find(std::string_view chain) {
  std::size_t dot = chain.find('.');
  const Value* value = globals_.lookup(chain.substr(0, dot));
  while (value != nullptr && dot != chain.npos) {
    chain.remove_prefix(dot + 1);
    dot = chain.find('.');
    const auto found = value->members.find(chain.substr(0, dot));
    value = found == value->members.end() ? nullptr : &found->second;
  }
  return value;
}

const Value* Interpreter::print() {
  if (printSlot_ == nullptr || printEpoch_ != Scope::epoch()) {
    printSlot_ = globals_.findSlot("print");
    printEpoch_ = Scope::epoch();
  }
  return printSlot_ != nullptr ? printSlot_->get() : nullptr;
}

void Interpreter::reportError(std::string text) {
  lastError_ = std::move(text);
  errorPending_ = true;
}

Outcome evaluateLine(Interpreter& interpreter, std::string_view line) {
  Outcome outcome;
  evaluateLine(interpreter, line, outcome);
  return outcome;
}

std::string_view evaluateLine(Interpreter& interpreter, std::string_view line, Outcome& outcome,
                              std::optional<double>& number) {
  outcome.failed = false;
  Value result = interpreter.runLine(line);
  if (interpreter.hasError()) {
    outcome.failed = true;
    outcome.text = interpreter.errorText();
    interpreter.clearError();
    return outcome.text;
  }
  const Value* print = interpreter.print();
  if (print == nullptr || print->kind != ValueKind::Function) {
    outcome.failed = true;
    outcome.text = messages::printNotAFunction;
    return outcome.text;
  }
  // What the built-in print would give, without making its result. Only a
  // number's text needs room to be made in.
  if (print->native == nativePrint) {
    if (result.kind == ValueKind::Number) {
      number = result.number;
      return {};
    }
    return printText(result, nullptr);
  }
  try {
    outcome.text = print->native(Arguments(&result, 1)).text;
  } catch (const std::exception& error) {
    outcome.failed = true;
    outcome.text = error.what();
  }
  return outcome.text;
}

void evaluateLine(Interpreter& interpreter, std::string_view line, Outcome& outcome) {
  std::optional<double> number;
  const std::string_view text = evaluateLine(interpreter, line, outcome, number);
  if (number) {
    outcome.text.assign(numberText(*number).view());
  } else if (text.data() != outcome.text.data()) {
    outcome.text.assign(text);
  }
}

}  // namespace script
