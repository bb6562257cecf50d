// SPDX-License-Identifier: MIT
// Name and member completion, asked of the engine, for every front end.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace script {
class Interpreter;
}

namespace frontend {

// The names that may complete `prefix`: the members of the value that
// `chain` names ("o.a" before "o.a.pre"), or the session's bindings when
// `chain` is empty; in the engine's text, in order, at most `most` of
// them. Nothing is created, and a chain that names nothing has none.
std::vector<std::string> completionsOf(script::Interpreter& interpreter, std::string_view chain, std::string_view prefix,
                                       std::size_t most = std::numeric_limits<std::size_t>::max());

// The word that completion finishes, read back from the cursor: the
// letters, digits and underscores before it (the prefix that a name
// replaces), and the chain in front of a dot before them ("o.a" before
// "o.a.pr"). Nothing is offered inside a number, for a dot without a
// chain, or with neither a prefix nor a dot.
struct CompletionWord {
  std::string chain;
  std::string prefix;
  bool offered = false;
};
CompletionWord completionWordBefore(std::string_view beforeCursor);

}  // namespace frontend
