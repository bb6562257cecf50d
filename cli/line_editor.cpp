// SPDX-License-Identifier: MIT
#include "cli/line_editor.h"

#ifdef BRANTEL_LIBEDIT_SONAME
#include <dlfcn.h>
#endif

namespace cli {
namespace {

// Finds the line editor once and hands out a table of its functions and settings. `load` fills the
// table from a library opened at run time or from symbols linked in, and `lineEditor` keeps the
// result and returns it only when the table is complete, so a caller tests one pointer instead of
// each entry.
struct Loaded {
  LineEditor editor{};
  bool found = false;
};

#ifdef BRANTEL_LIBEDIT_SONAME

// Sets `entry` to the library's symbol `name`; false when it has none.
template <typename Entry>
bool find(void* library, const char* name, Entry& entry) {
  void* const address = dlsym(library, name);
  // For a setting, the address is that of the library's own variable, so writing through the entry
  // changes what the library uses.
  entry = reinterpret_cast<Entry>(address);
  return address != nullptr;
}

// The library stays loaded until the program ends: the editor's functions
// and settings are used up to the last prompt.
Loaded load() {
  Loaded loaded;
  // RTLD_NOW makes a library with unresolved symbols fail here, where plain lines can still take
  // over, and not in the middle of a prompt.
  void* const library = dlopen(BRANTEL_LIBEDIT_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return loaded;
  LineEditor& editor = loaded.editor;
  // One missing symbol fails the whole table, and the search stops there.
  loaded.found = find(library, "readline", editor.readline) && find(library, "add_history", editor.addHistory) &&
                 find(library, "stifle_history", editor.stifleHistory) &&
                 find(library, "rl_completion_matches", editor.completionMatches) &&
                 find(library, "rl_catch_signals", editor.catchSignals) &&
                 find(library, "rl_attempted_completion_function", editor.attemptedCompletionFunction) &&
                 find(library, "rl_attempted_completion_over", editor.attemptedCompletionOver) &&
                 find(library, "rl_completion_entry_function", editor.completionEntryFunction) &&
                 find(library, "rl_basic_word_break_characters", editor.basicWordBreakCharacters) &&
                 find(library, "rl_completion_append_character", editor.completionAppendCharacter) &&
                 find(library, "rl_getc_function", editor.getcFunction);
  // Entries already filled now point into a closed library; `found` being false keeps them from
  // being handed out.
  if (!loaded.found) dlclose(library);
  return loaded;
}

#else

Loaded load() {
  // The values are matched by position, so their order must follow the members of LineEditor.
  return {LineEditor{::readline, ::add_history, ::stifle_history,
                     ::rl_completion_matches, &::rl_catch_signals, &::rl_attempted_completion_function,
                     &::rl_attempted_completion_over, &::rl_completion_entry_function,
                     &::rl_basic_word_break_characters, &::rl_completion_append_character, &::rl_getc_function},
          true};
}

#endif

}  // namespace

const LineEditor* lineEditor() {
  // Initialised on the first call only; a failed load is remembered too and not tried again.
  static const Loaded loaded = load();
  return loaded.found ? &loaded.editor : nullptr;
}

}  // namespace cli
