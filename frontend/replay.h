// SPDX-License-Identifier: MIT
// Inputs read from a session file, run again as if typed, by one rule for
// every front end that opens a file or continues a session.
#pragma once

#include "frontend/sessionfile.h"
#include "frontend/transcript.h"

namespace script {
class Interpreter;
}

namespace frontend {

// Runs one recorded input and returns its entry. exit and quit are never
// run: an input that would run them is skipped, and one that runs them
// all the same (found only by running it) is noted. An input whose output
// differs from the one recorded notes what it was ("was: 3").
// `quitRan` is the flag that the interpreter's quit handler sets; it is
// cleared before the input runs.
Entry replayInput(script::Interpreter& interpreter, const sessionfile::Recorded& recorded, bool& quitRan);

}  // namespace frontend
