// SPDX-License-Identifier: MIT
#include "frontend/replay.h"

#include <string>

#include "script/interpreter/interpreter.h"
#include "script/scanner/encoding.h"

namespace frontend {

Entry replayInput(script::Interpreter& interpreter, const sessionfile::Recorded& recorded, bool& quitRan) {
  const std::string source = script::toSource(recorded.input);
  // Only the names exit and quit can reach their function: reading any
  // name bound to a function calls it, so it is never bound elsewhere.
  const bool mayQuit = source.find("exit") != std::string::npos || source.find("quit") != std::string::npos;
  if (mayQuit && interpreter.wouldQuit(source)) {
    Entry skipped;
    skipped.input = script::latin1ToUtf8(source);
    skipped.note = "skipped: exit and quit are not run from a file";
    skipped.skipped = true;
    return skipped;
  }
  quitRan = false;
  const script::Outcome outcome = script::evaluateLine(interpreter, source);
  Entry entry = entryOf(source, outcome);
  if (recorded.output && !sameOutcome(outcome, *recorded.output)) entry.note = "was: " + *recorded.output;
  if (quitRan) entry.note = "exit and quit are not run from a file";
  return entry;
}

}  // namespace frontend
