// SPDX-License-Identifier: MIT
// The line editor of the interactive prompt: libedit's readline interface,
// reached through a table of its functions and settings. Where the build
// names the library's file (BRANTEL_LIBEDIT_SONAME), the library is loaded
// when the first prompt needs it, so that a script or a pipe starts without
// it and the libraries it brings; otherwise the program is linked with it.
#pragma once

#include <editline/readline.h>

namespace cli {

struct LineEditor {
  decltype(&::readline) readline;
  decltype(&::add_history) addHistory;
  decltype(&::stifle_history) stifleHistory;
  decltype(&::rl_completion_matches) completionMatches;
  // The editor's settings, where it keeps them.
  decltype(&::rl_catch_signals) catchSignals;
  decltype(&::rl_attempted_completion_function) attemptedCompletionFunction;
  decltype(&::rl_attempted_completion_over) attemptedCompletionOver;
  decltype(&::rl_completion_entry_function) completionEntryFunction;
  decltype(&::rl_basic_word_break_characters) basicWordBreakCharacters;
  decltype(&::rl_completion_append_character) completionAppendCharacter;
  decltype(&::rl_getc_function) getcFunction;
};

// The line editor, loaded on the first call; null when the library cannot
// be loaded, and the prompt then reads plain lines.
const LineEditor* lineEditor();

}  // namespace cli
