// SPDX-License-Identifier: MIT
// The names every session starts with, and what each is for: one line
// each, shown beside a completion and in the manual's entries.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace script {
class Interpreter;
struct Value;
}  // namespace script

namespace frontend {

struct BuiltIn {
  std::string_view name;
  // How it is used ("sin(x)").
  std::string_view use;
  std::string_view description;
};

// Every built-in name, in alphabetical order.
std::span<const BuiltIn> builtIns();
// The built-in `name`, or null.
const BuiltIn* builtIn(std::string_view name);

// Each built-in name's entry for the manual, in Markdown: a level-three
// heading with the name, then how it is used and what it is for.
std::string manualEntries();

// A value's kind as the Variables panel names it: "Number", "Object",
// "Function" or "Undefined".
std::string_view kindName(const script::Value& value);

// What a completion offers beside a name: for a built-in name still bound
// to its function or constant, its description; for any other name, its
// kind and value ("Number: 3"); the engine's text, without a line break.
// `chain` names the value whose member `name` is, or is empty.
std::string describeName(script::Interpreter& interpreter, std::string_view chain, std::string_view name);

}  // namespace frontend
