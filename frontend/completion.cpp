// SPDX-License-Identifier: MIT
#include "frontend/completion.h"

#include "script/interpreter/interpreter.h"

namespace frontend {

std::vector<std::string> completionsOf(script::Interpreter& interpreter, std::string_view chain, std::string_view prefix,
                                       std::size_t most) {
  std::vector<std::string> names;
  const auto offer = [&](std::string_view name) {
    if (names.size() < most && name.starts_with(prefix)) names.emplace_back(name);
  };
  if (chain.empty()) {
    interpreter.globalScope().forEachBinding([&](std::string_view name, const script::Value&) { offer(name); });
  } else if (const script::Value* value = interpreter.find(chain)) {
    for (const auto& [name, member] : value->members) offer(std::string_view(name));
  }
  return names;
}

}  // namespace frontend
