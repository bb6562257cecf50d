// SPDX-License-Identifier: MIT
#include "script/interpreter/interpreter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "script/inlining.h"
#include "script/runtime/budget.h"
#include "script/runtime/charconv.h"
#include "script/runtime/errors.h"
#include "script/runtime/journal.h"
#include "script/runtime/natives.h"
#include "script/scanner/chars.h"

namespace script {
namespace {

std::unique_ptr<Value> constant(unsigned long long bits) {
  return std::make_unique<Value>(Value::makeNumber(bitCast<double>(bits)));
}

}  // namespace

Interpreter::Interpreter() : evaluator_(scanner_, globals_, *this) {
  const MemoryBudget::Use use(*budget_);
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
  const MemoryBudget::Use use(*budget_);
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
      reportFailure({scanner_.line - 1, messages::unknownError, true});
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

Interpreter::Checkpoint::Checkpoint(Interpreter& interpreter, std::int64_t budget,
                                    const std::function<void()>* onQuit)
    : interpreter_(interpreter),
      use_(*interpreter.budget_),
      failure_(std::exchange(interpreter.lastFailure_, {})),
      errorPending_(std::exchange(interpreter.errorPending_, false)),
      scanned_(interpreter.scanner_.checkpoint()),
      current_(std::move(interpreter.evaluator_.current)),
      room_(interpreter.evaluator_.room()),
      replaying_(std::exchange(interpreter.evaluator_.replaying, false)),
      limit_(interpreter.budget_->limit()),
      failures_(interpreter.budget_->failures()),
      quit_(onQuit != nullptr ? onQuit : &ignoreQuit_) {
  // Between inputs nothing is recorded; the queue keeps its array then.
  Evaluator& evaluator = interpreter.evaluator_;
  if (!evaluator.recorded.empty()) recorded_ = std::exchange(evaluator.recorded, {});
  interpreter.budget_->setLimit(std::min(limit_, interpreter.budget_->used() + budget));
  previousJournal_ = std::exchange(evaluator.journal, &journal_);
}

// In the order that keeps every step valid: the cursor's tokens before the
// words they may name, the values before the room they were counted in.
Interpreter::Checkpoint::~Checkpoint() {
  Evaluator& evaluator = interpreter_.evaluator_;
  evaluator.journal = previousJournal_;
  evaluator.current = std::move(current_);
  evaluator.recorded.clear();
  if (!recorded_.empty()) evaluator.recorded = std::move(recorded_);
  evaluator.replaying = replaying_;
  journal_.undo();
  const std::size_t wordsBefore = scanned_.made;
  interpreter_.scanner_.rollback(std::move(scanned_));
  evaluator.forgetWordsAfter(wordsBefore);
  interpreter_.budget_->setLimit(limit_);
  // Less room than the run gave back; should even that fail, the arrays are
  // left empty, which the next input grows again.
  try {
    evaluator.restoreRoom(room_);
  } catch (...) {
  }
  interpreter_.lastFailure_ = std::move(failure_);
  interpreter_.errorPending_ = errorPending_;
}

bool Interpreter::Checkpoint::budgetRefused() const { return interpreter_.budget_->failures() != failures_; }

std::optional<Outcome> Interpreter::preview(std::string_view line) {
  const Checkpoint checkpoint(*this, previewBudget);
  std::optional<Outcome> shown;
  try {
    shown = previewOf(line);
  } catch (...) {
  }
  if (checkpoint.budgetRefused()) shown.reset();
  return shown;
}

bool Interpreter::wouldQuit(std::string_view line) {
  bool quits = false;
  const std::function<void()> noteQuit = [&quits] { quits = true; };
  const Checkpoint checkpoint(*this, previewBudget, &noteQuit);
  try {
    scanner_.setSourceLine(line);
    evaluator_.runProgram();
  } catch (...) {
  }
  return quits;
}

std::vector<Outcome> Interpreter::sample(std::string_view expression, std::string_view name,
                                         std::span<const double> xs) {
  std::vector<Outcome> samples(xs.size());
  const auto fail = [](Outcome& sample, std::string message) {
    sample.failed = true;
    sample.text = std::move(message);
  };
  // A name that reads as a reserved word or a number, or one with
  // characters no name has, would never be the expression's variable.
  bool bindable = !name.empty() && isWordStart(name.front()) &&
                  std::all_of(name.begin(), name.end(), isWordPart);
  if (const auto word = scanner_.words.find(name); word != scanner_.words.end()) {
    bindable = bindable && word->second->tag == TokenTag::Identifier;
  }
  if (!bindable) {
    for (Outcome& sample : samples) fail(sample, messages::notAVariable);
    return samples;
  }
  // The variable is bound once, and each sample runs in a checkpoint of its
  // own inside that binding with the variable's number set: the names the
  // expression reads keep their known places from one sample to the next.
  const Checkpoint bound(*this, previewBudget);
  Value* variable = nullptr;
  try {
    evaluator_.journal->bind(globals_, std::string(name), std::make_unique<Value>(Value::makeNumber(0)));
    variable = globals_.lookup(name);
    // The expression's words are made here, once, not again for each sample.
    scanner_.setSourceLine(expression);
    do evaluator_.advance();
    while (!evaluator_.current.is('\n'));
  } catch (...) {
  }
  if (variable == nullptr) {
    for (Outcome& sample : samples) fail(sample, messages::unknownError);
    return samples;
  }
  for (std::size_t i = 0; i < xs.size(); ++i) {
    Outcome& sample = samples[i];
    variable->number = xs[i];
    const Checkpoint checkpoint(*this, previewBudget);
    Value result;
    try {
      scanner_.setSourceLine(expression);
      result = evaluator_.runProgram();
    } catch (...) {
      fail(sample, messages::unknownError);
      continue;
    }
    if (checkpoint.budgetRefused()) {
      fail(sample, messages::unknownError);
    } else if (errorPending_) {
      fail(sample, lastFailure_->message);
      sample.failure = lastFailure_;
    } else if (const Value* print = this->print(); print == nullptr || print->kind != ValueKind::Function) {
      // The console could not show this result either.
      fail(sample, messages::printNotAFunction);
    } else if (result.kind != ValueKind::Number) {
      fail(sample, messages::notANumber);
    } else {
      sample.number = result.number;
    }
  }
  return samples;
}

// What the line gives, run in the session as it is: the error without its
// line number, or the text of the built-in print; nothing when print was
// rebound to something else.
std::optional<Outcome> Interpreter::previewOf(std::string_view line) {
  scanner_.setSourceLine(line);
  Value result = evaluator_.runProgram();
  if (errorPending_) return Outcome{true, lastFailure_->message, std::nullopt, lastFailure_};
  Outcome shown;
  if (result.kind == ValueKind::Number) shown.number = result.number;
  const Value* print = this->print();
  if (print == nullptr || print->kind != ValueKind::Function) {
    shown.failed = true;
    shown.text = messages::printNotAFunction;
    return shown;
  }
  if (print->native != nativePrint) return std::nullopt;
  shown.text = printText(result);
  return shown;
}

const Value* Interpreter::find(std::string_view chain) {
  std::vector<std::string_view> names;
  for (std::size_t dot = chain.find('.'); dot != chain.npos; dot = chain.find('.')) {
    names.push_back(chain.substr(0, dot));
    chain.remove_prefix(dot + 1);
  }
  names.push_back(chain);
  return find(names);
}

const Value* Interpreter::find(std::span<const std::string_view> names) {
  if (names.empty()) return nullptr;
  const Value* value = globals_.lookup(names.front());
  for (const std::string_view name : names.subspan(1)) {
    if (value == nullptr) break;
    const auto found = value->members.find(name);
    value = found == value->members.end() ? nullptr : &found->second;
  }
  return value;
}

const Value* Interpreter::print() {
  if (printSlot_ == nullptr || printEpoch_ != globals_.epoch()) {
    printSlot_ = globals_.findSlot("print");
    printEpoch_ = globals_.epoch();
  }
  return printSlot_ != nullptr ? printSlot_->get() : nullptr;
}

namespace {

Outcome failure(std::string text) {
  Outcome outcome;
  outcome.failed = true;
  outcome.text = std::move(text);
  return outcome;
}

Outcome shown(std::string_view text) {
  Outcome outcome;
  outcome.text = text;
  return outcome;
}

}  // namespace

Outcome evaluateLine(Interpreter& interpreter, std::string_view line) {
  Value result = interpreter.runLine(line);
  if (interpreter.hasError()) {
    Outcome outcome = failure(interpreter.errorText());
    outcome.failure = interpreter.failure();
    interpreter.clearError();
    return outcome;
  }
  const Value* print = interpreter.print();
  if (print == nullptr || print->kind != ValueKind::Function) return failure(messages::printNotAFunction);
  // What the built-in print would give, without making its result.
  if (print->native == nativePrint) {
    if (result.kind != ValueKind::Number) return shown(printText(result, nullptr));
    Outcome outcome;
    outcome.number = result.number;
    return outcome;
  }
  try {
    return shown(print->native(Arguments(&result, 1)).text);
  } catch (const std::exception& error) {
    return failure(error.what());
  }
}

}  // namespace script
