// SPDX-License-Identifier: MIT
// The line loop: runs a text line by line, reports every failure with its
// line number, and after a script error goes on with the following lines.
#include <new>
#include <string>
#include <string_view>

#include "script/evaluator/evaluator.h"
#include "script/runtime/errors.h"
#include "script/interpreter/interpreter.h"

namespace script {

void Evaluator::reportFailure(std::int64_t lineNumber, const char* suffix) {
  interpreter.reportError(messages::nearLine + std::to_string(lineNumber) + suffix);
}

// A failed line is counted on the line still being read (L) unless its
// newline has already been scanned, either as the current token or as the
// last recorded one (L - 1). `message` is what follows the line number.
void Evaluator::reportLineFailure(std::string_view message) {
  const std::int64_t l = scanner.line;
  std::int64_t n = l;
  if (current.is('\n') || (hasRecorded() && lastRecorded().tag == '\n')) n = l - 1;
  interpreter.reportError(messages::nearLine + std::to_string(n) + std::string(message));
}

// Skips the rest of a failed line, recorded tokens first, up to and including
// its newline. A script error met on the way (a malformed number further on)
// is reported like any other of the line and skipping goes on; once no
// more words can be made, the rest is passed over as bytes. Returns false
// when the text ran out first, or when skipping itself failed otherwise,
// after reporting it.
bool Evaluator::skipRestOfLine() {
  startReplay();
  do {
    try {
      advance();
    } catch (const ScriptError& error) {
      reportLineFailure(std::string(": ") + error.what());
    } catch (const std::bad_alloc&) {
      // A new word past the memory budget: the rest of the line is passed
      // over as bytes, which needs no memory.
      try {
        scanner.skipToLineEnd(current);
      } catch (const EndOfInput&) {
        reportFailure(scanner.line - 1, messages::unexpectedEnd);
        return false;
      }
    } catch (const EndOfInput&) {
      reportFailure(scanner.line - 1, messages::unexpectedEnd);
      return false;
    } catch (...) {
      reportFailure(scanner.line - 1, messages::unknownError);
      return false;
    }
  } while (!current.is('\n'));
  return true;
}

// After a failed line: reports it, skips what is left of it unless its
// newline was already read, and drops what it recorded and displaced.
// Returns false when the run cannot go on.
bool Evaluator::recoverFromFailedLine(std::string_view message) {
  reportLineFailure(message);
  bool goOn = true;
  if (!current.is('\n') && !scanner.sourceEmpty()) goOn = skipRestOfLine();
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
// The design runs the lines after a failure in a nested line loop whose
// result is dropped; the same happens here in one loop, so that a text of
// many failing lines does not deepen the stack.
Value Evaluator::runProgram() {
  Value result;
  bool failed = false;
  while (!scanner.sourceEmpty()) {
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
      if (!recoverFromFailedLine(std::string(": ") + error.what())) return result;
      continue;
    } catch (const EndOfInput&) {
      reportFailure(scanner.line - 1, messages::unexpectedEnd);
      abandonLine();
      return result;
    } catch (...) {
      // Any other failure (a native's range failure, exhausted memory) is
      // reported as "Unkown Error" and recovered from exactly like a script
      // error: returning mid-line would leave the rest of the line, or the
      // character waiting in the scanner, to be read as part of the next
      // input.
      failed = true;
      if (!recoverFromFailedLine(messages::unknownError)) return result;
      continue;
    }
    reclaimDisplaced();
  }
  return result;
}

}  // namespace script
