// SPDX-License-Identifier: MIT
#include "frontend/completion.h"

#include "script/interpreter/interpreter.h"

namespace frontend {

std::vector<std::string> completionsOf(script::Interpreter& interpreter, std::string_view chain, std::string_view prefix,
                                       std::size_t most) {
  std::vector<std::string> names;
  const auto offer = [&](std::string_view name) {
    // Once the limit is reached the walk goes on but adds nothing. An empty prefix matches each
    // name, so "o." offers the members of o.
    if (names.size() < most && name.starts_with(prefix)) names.emplace_back(name);
  };
  if (chain.empty()) {
    interpreter.globalScope().forEachBinding([&](std::string_view name, const script::Value&) { offer(name); });
  } else if (const script::Value* value = interpreter.find(chain)) {
    for (const auto& [name, member] : value->members) offer(std::string_view(name));
  }
  return names;
}

namespace {

bool isWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

CompletionWord completionWordBefore(std::string_view line) {
  CompletionWord word;
  std::size_t start = line.size();
  while (start > 0 && isWordByte(line[start - 1])) --start;
  // Copied into the result, as the chain is below, so the word does not depend on the caller's
  // line. The prefix is filled in even when nothing is offered; callers must look at the offered
  // flag.
  word.prefix = line.substr(start);
  const bool afterDot = start > 0 && line[start - 1] == '.';
  const bool inNumber =
      (!word.prefix.empty() && isDigit(word.prefix[0])) || (afterDot && start > 1 && isDigit(line[start - 2]));
  if (inNumber || (!afterDot && word.prefix.empty())) return word;
  if (afterDot) {
    std::size_t chainStart = start - 1;
    while (chainStart > 0 && (isWordByte(line[chainStart - 1]) || line[chainStart - 1] == '.')) --chainStart;
    // The dot before the prefix is left out. In "1+o.a.pr" the prefix "pr" starts at 6 and the
    // walk back from the dot at 5 stops after the "+", at 2, so the chain is "o.a".
    word.chain = line.substr(chainStart, start - 1 - chainStart);
    if (word.chain.empty()) return word;
  }
  word.offered = true;
  return word;
}

}  // namespace frontend
