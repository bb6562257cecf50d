// SPDX-License-Identifier: MIT
// The line loop: runs a text line by line, reports every failure with the
// number of the line it happened on, and after a failed line goes on with the
// following lines.
#include <new>
#include <string>

#include "script/evaluator/evaluator.h"
#include "script/runtime/errors.h"
#include "script/interpreter/interpreter.h"

namespace script {

// Skips the rest of the failed line `line`, recorded tokens first, up to and
// including its newline. A script error met on the way (a malformed number
// further on) is reported like any other of the line and skipping goes on;
// once no more words can be made, the rest is passed over as bytes. Returns
// false when the text ran out first, or when skipping itself failed
// otherwise, after reporting it.
bool Evaluator::skipRestOfLine(std::int64_t line) {
  startReplay();
  do {
    try {
      advance();
    } catch (const ScriptError& error) {
      interpreter.reportFailure({line, error.what()});
    } catch (const std::bad_alloc&) {
      // A new word past the memory budget: the rest of the line is passed
      // over as bytes, which needs no memory.
      try {
        scanner.skipToLineEnd(current);
      } catch (const EndOfInput&) {
        interpreter.reportFailure({scanner.line - 1, messages::unexpectedEnd, true});
        return false;
      }
    } catch (const EndOfInput&) {
      interpreter.reportFailure({scanner.line - 1, messages::unexpectedEnd, true});
      return false;
    } catch (...) {
      interpreter.reportFailure({scanner.line - 1, messages::unknownError, true});
      return false;
    }
  } while (!current.is('\n'));
  return true;
}

// After a failed line: reports it, skips what is left of it unless its
// newline was already read, and drops what it recorded and displaced.
// Returns false when the run cannot go on.
bool Evaluator::recoverFromFailedLine(Failure failure) {
  const std::int64_t line = failure.line;
  interpreter.reportFailure(std::move(failure));
  bool goOn = true;
  if (!current.is('\n') && !scanner.sourceEmpty()) goOn = skipRestOfLine(line);
  abandonLine();
  return goOn;
}

// Drops what a failed line left recorded and the values it displaced.
void Evaluator::abandonLine() {
  discardRecorded();
  replaying = false;
  reclaimDisplaced();
}

void Evaluator::reclaimDisplaced() {
  if (journal == nullptr) scope.reclaimDisplaced();
}

// program -> { line }; line -> "\n" | expression "\n"
// A failure is reported with the number of the line on which it happened,
// noted here before the line is read: a line is one statement, so that is
// where its statement began. The design runs the lines after a failure in a
// nested line loop whose result is dropped; the same happens here in one
// loop, so that a text of many failing lines does not deepen the stack.
Value Evaluator::runProgram() {
  Value result;
  bool failed = false;
  while (!scanner.sourceEmpty()) {
    const std::int64_t line = scanner.line;
    try {
      advance();
      if (current.is('\n')) {
        if (!failed) result = Value();
      } else {
        Value lineValue = expression();
        if (!current.is('\n')) throw ScriptError(messages::errorBeforeNewline);
        if (!failed) result = std::move(lineValue);
      }
    } catch (const ScriptError& error) {
      failed = true;
      if (!recoverFromFailedLine({line, error.what()})) return result;
      continue;
    } catch (const EndOfInput&) {
      // The text ended inside the line: counted, as always, one line back
      // from the line being read (a last line without its line feed is
      // reported as the line before it).
      interpreter.reportFailure({scanner.line - 1, messages::unexpectedEnd, true});
      abandonLine();
      return result;
    } catch (...) {
      // Any other failure (a native's range failure, exhausted memory) is
      // reported as "Unkown Error" and recovered from exactly like a script
      // error: returning mid-line would leave the rest of the line, or the
      // character waiting in the scanner, to be read as part of the next
      // input.
      failed = true;
      if (!recoverFromFailedLine({line, messages::unknownError, true})) return result;
      continue;
    }
    reclaimDisplaced();
  }
  return result;
}

}  // namespace script
