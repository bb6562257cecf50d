// SPDX-License-Identifier: MIT
// The line loop: runs a text line by line, reports every failure with its
// line number, and after a script error goes on with the following lines.
#include <string>

#include "script/evaluator/evaluator.h"
#include "script/runtime/errors.h"
#include "script/runtime/interpreter.h"

namespace script {

void Evaluator::reportFailure(std::int32_t lineNumber, const char* suffix) {
  interpreter.reportError(messages::nearLine + std::to_string(lineNumber) + suffix);
}

// A script error is counted on the line still being read (L) unless the
// failed line's newline has already been scanned, either as the current
// token or as the last recorded one (L - 1).
void Evaluator::reportScriptError(const ScriptError& error) {
  const std::int32_t l = scanner.line;
  std::int32_t n = l;
  if (current.is('\n') || (hasRecorded() && lastRecorded().tag == '\n')) n = l - 1;
  interpreter.reportError(messages::nearLine + std::to_string(n) + ": " + error.what());
}

// Skips the rest of a failed line, recorded tokens first, up to and including
// its newline. A script error met on the way (a malformed number further on)
// is reported like any other of the line and skipping goes on. Returns false
// when the text ran out first, after reporting it.
bool Evaluator::skipRestOfLine() {
  startReplay();
  do {
    try {
      advance();
    } catch (const ScriptError& error) {
      reportScriptError(error);
    } catch (const EndOfInput&) {
      reportFailure(scanner.line - 1, messages::unexpectedEnd);
      return false;
    }
  } while (!current.is('\n'));
  return true;
}

// Drops what a failed line left recorded and the values it displaced.
void Evaluator::abandonLine() {
  discardRecorded();
  replaying = false;
  scope.reclaimDisplaced();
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
      Value lineValue;
      if (!current.is('\n')) {
        lineValue = expression();
        if (!current.is('\n')) throw ScriptError(messages::errorBeforeNewline);
      }
      if (!failed) result = std::move(lineValue);
    } catch (const ScriptError& error) {
      reportScriptError(error);
      failed = true;
      bool goOn = true;
      if (!current.is('\n') && !scanner.sourceEmpty()) {
        goOn = skipRestOfLine();
      }
      abandonLine();
      if (!goOn) return result;
      continue;
    } catch (const EndOfInput&) {
      reportFailure(scanner.line - 1, messages::unexpectedEnd);
      abandonLine();
      return result;
    } catch (...) {
      reportFailure(scanner.line - 1, messages::unknownError);
      abandonLine();
      return result;
    }
    scope.reclaimDisplaced();
  }
  return result;
}

}  // namespace script
