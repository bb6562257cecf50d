// SPDX-License-Identifier: MIT
// The Interpreter: owns the scanner, the global scope and the evaluator,
// and holds the error state of the runs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/evaluator/evaluator.h"
#include "script/runtime/budget.h"
#include "script/runtime/format.h"
#include "script/runtime/journal.h"
#include "script/runtime/natives.h"
#include "script/runtime/scope.h"
#include "script/runtime/value.h"
#include "script/scanner/scanner.h"

namespace script {

// What the engine answers for a line: what evaluating it shows, what a
// preview of it would show, or one point of a plot. A failure (the text
// says what failed), the text that "print" gives for the result, or a
// number, whose text (numberText) is made only where it is shown.
struct Outcome {
  bool failed = false;
  std::string text;
  std::optional<double> number;
  // The line's own failure, its line and message as data; none when the
  // line ran and only showing its result failed.
  std::optional<Failure> failure = std::nullopt;

  // The text shown: the text, or when there is none the number's, made now.
  std::string shown() const { return number && text.empty() ? formatNumber(*number) : text; }
};

class Interpreter {
 public:
  Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Runs a text; a failure shows only through hasError and errorText.
  Value run(std::string source);
  // Runs one input line followed by a line feed, as run(line + "\n") does.
  Value runLine(std::string_view line);

  bool hasError() const { return errorPending_; }
  void clearError() { errorPending_ = false; }
  // The last failure reported, kept after clearError; none before the first.
  const std::optional<Failure>& failure() const { return lastFailure_; }
  std::string errorText() const { return lastFailure_ ? lastFailure_->text() : std::string(); }
  void reportFailure(Failure failure) {
    lastFailure_ = std::move(failure);
    errorPending_ = true;
  }
  Scope& globalScope() { return globals_; }

  // What exit and quit call. The engine knows no application: each front end
  // installs the way it ends its session.
  void setQuitHandler(std::function<void()> handler) { quitHandler_ = std::move(handler); }

  // What evaluating one input line (without its line feed) would show,
  // leaving the session exactly as it was: bindings, values, the scanner's
  // line, look-ahead and words, the cursor and the error state. exit and
  // quit do not quit. The text is always made: a failure's is its message
  // without "near line N: "; a number's is the built-in print's, and the
  // number is given also when print cannot show it. Nothing when print is
  // some other function, or when the preview gives up: the input would copy
  // more than about 100,000 values.
  std::optional<Outcome> preview(std::string_view line);

  // Whether running the line (without its line feed) would call exit or
  // quit, found as preview() finds what it shows, the session left exactly
  // as it was. A file replayed into the session skips such lines.
  bool wouldQuit(std::string_view line);

  // One point of a plot for each of `xs`: the number the expression gave,
  // or a failure whose text is its message (an error, "Not a Number" for a
  // value that is none, or the console's "Cannot show the result" when
  // print is no function). What the expression (one line, without its line
  // feed) gives with
  // `name` bound to each of `xs` in turn, each run as preview() runs it:
  // the session is exactly as it was after every one, whatever the
  // expression does. A name that cannot be bound fails every sample with
  // "Not a varible".
  std::vector<Outcome> sample(std::string_view expression, std::string_view name, std::span<const double> xs);

  // How many bytes of copies a preview may make before it gives up.
  static constexpr std::int64_t previewBudget = std::int64_t{16} << 20;

  // Everything a run changes in the session, noted when the checkpoint is
  // made and put back when it goes, however the run ended: the bindings
  // and values (through a journal the runs write to meanwhile), the
  // scanner's source, line, look-ahead and words, the cursor, the look-ahead
  // queue and the room of the working arrays, the memory budget's limit and
  // the error state. Meanwhile runs may use at most `budget` bytes more, and
  // exit and quit call `onQuit` when given, else nothing. A preview runs
  // inside one.
  class Checkpoint;

  // The value that a chain of names such as "o.a.b" denotes, or the names
  // one by one (a global name, then members), found without creating
  // anything; null when a name or member does not exist.
  const Value* find(std::string_view chain);
  const Value* find(std::span<const std::string_view> names);

  Scanner& scanner() { return scanner_; }
  // The session's memory budget: everything its runs allocate counts
  // against it, and against no other session's.
  MemoryBudget& budget() { return *budget_; }
  Evaluator& evaluator() { return evaluator_; }

  // What "print" is bound to now; null when nothing is. Asked after every
  // input, so the place of the binding is kept between inputs.
  const Value* print();

 private:
  // First, so that it goes last: everything below counts against it.
  MemoryBudget::Owner budget_;
  // Declared so that the evaluator, whose tokens may refer to the scanner's
  // word table, goes first when the Interpreter is destroyed.
  Scanner scanner_{*budget_};
  Scope globals_;
  Evaluator evaluator_;
  std::optional<Failure> lastFailure_;
  bool errorPending_ = false;
  std::function<void()> quitHandler_;
  Value runSource();
  std::optional<Outcome> previewOf(std::string_view line);
  Scope::Slot* printSlot_ = nullptr;
  std::uint64_t printEpoch_ = 0;
};

class Interpreter::Checkpoint {
 public:
  Checkpoint(Interpreter& interpreter, std::int64_t budget, const std::function<void()>* onQuit = nullptr);
  ~Checkpoint();
  Checkpoint(const Checkpoint&) = delete;
  Checkpoint& operator=(const Checkpoint&) = delete;

  // Whether the budget refused an allocation since the checkpoint was made.
  bool budgetRefused() const;

 private:
  Interpreter& interpreter_;
  MemoryBudget::Use use_;
  std::optional<Failure> failure_;
  bool errorPending_;
  Scanner::Checkpoint scanned_;
  TokenHandle current_;
  Evaluator::Room room_;
  TokenQueue recorded_;
  bool replaying_;
  std::int64_t limit_;
  std::int64_t failures_;
  std::function<void()> ignoreQuit_ = [] {};
  QuitHandlerScope quit_;
  Journal journal_;
  // The journal of an enclosing checkpoint, written to again once this one
  // goes.
  Journal* previousJournal_ = nullptr;
};

// Runs one input line the way every front end does: the line with a line
// feed appended; then either the pending error (cleared), or the result
// passed through whatever "print" is bound to, if it is still a function.
Outcome evaluateLine(Interpreter& interpreter, std::string_view line);

// Bit patterns of the two constants: the doubles nearest to pi and to e.
inline constexpr unsigned long long piBits = 0x400921FB54442D18ULL;
inline constexpr unsigned long long eBits = 0x4005BF0A8B145769ULL;

}  // namespace script
