// SPDX-License-Identifier: MIT
#include "frontend/builtins.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "script/interpreter/interpreter.h"
#include "script/runtime/natives.h"

namespace frontend {
namespace {

// Must stay sorted by byte value, because builtIn searches it by halves; capitals sort before
// small letters, so "Object" comes first. The size has to match the number of entries: one too
// large would leave empty names at the end and break the order.
constexpr std::array<BuiltIn, 19> table{{
    {"Object", "Object()", "makes an empty object, to hold members: o = Object(), then o.a = 1"},
    {"acos", "acos(x)", "arccosine of x, an angle in radians"},
    {"asin", "asin(x)", "arcsine of x, an angle in radians"},
    {"atan", "atan(x)", "arctangent of x, an angle in radians"},
    {"cos", "cos(x)", "cosine of an angle in radians"},
    {"cosh", "cosh(x)", "hyperbolic cosine"},
    {"e", "e", "Euler's number, 2.71828182845905"},
    {"exit", "exit()", "ends the session (as quit does)"},
    {"exp", "exp(x)", "e to the power x"},
    {"lg", "lg(x)", "logarithm to base 10"},
    {"ln", "ln(x)", "natural logarithm, to base e"},
    {"pi", "pi", "the ratio of a circle's circumference to its diameter, 3.14159265358979"},
    {"print", "print(x)", "the text the console shows for x"},
    {"quit", "quit()", "ends the session (as exit does)"},
    {"sin", "sin(x)", "sine of an angle in radians"},
    {"sinh", "sinh(x)", "hyperbolic sine"},
    {"sqrt", "sqrt(x)", "square root"},
    {"tan", "tan(x)", "tangent of an angle in radians"},
    {"tanh", "tanh(x)", "hyperbolic tangent"},
}};

// Whether `value` is what a fresh session binds to the built-in `name`:
// the same function or the same constant, with no members added.
bool isAsBuilt(std::string_view name, const script::Value& value) {
  // The name is copied into a string because the entries outlive the interpreter they are read
  // from.
  struct Bound {
    std::string name;
    script::ValueKind kind;
    double number;
    script::NativeFunction native;
  };
  // Filled once, on the first call, from a scratch interpreter that is gone when the lambda
  // returns; later calls only search the list.
  static const std::vector<Bound> fresh = [] {
    std::vector<Bound> bound;
    script::Interpreter interpreter;
    interpreter.globalScope().forEachBinding([&](std::string_view each, const script::Value& v) {
      bound.push_back({std::string(each), v.kind, v.number, v.native});
    });
    return bound;
  }();
  const auto found =
      std::find_if(fresh.begin(), fresh.end(), [name](const Bound& bound) { return bound.name == name; });
  // The number counts only for constants. After pi = 3 the kind still matches but the number does
  // not, so pi is no longer as built; an added member has the same effect.
  return found != fresh.end() && value.members.empty() && value.kind == found->kind && value.native == found->native &&
         (value.kind != script::ValueKind::Number || value.number == found->number);
}

// The value as one line: a text with line breaks would break a list.
std::string oneLine(std::string text) {
  // Each break becomes one space, so a "\r\n" pair leaves two.
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  return text;
}

}  // namespace

std::span<const BuiltIn> builtIns() { return table; }

const BuiltIn* builtIn(std::string_view name) {
  // Finds the first entry not less than the name, which need not be a match: "co" lands on "cos",
  // so the name is compared again before the entry is returned. The pointer refers to the static
  // table and stays valid.
  const auto found = std::lower_bound(table.begin(), table.end(), name,
                                      [](const BuiltIn& entry, std::string_view wanted) { return entry.name < wanted; });
  return found != table.end() && found->name == name ? &*found : nullptr;
}

std::string manualEntries() {
  std::string text;
  // The entry for sin reads "### sin", a blank line, then "`sin(x)`: sine of an angle in radians"
  // and another blank line, which keeps the next heading apart.
  for (const BuiltIn& entry : table) {
    text += "### ";
    text += entry.name;
    text += "\n\n`";
    text += entry.use;
    text += "`: ";
    text += entry.description;
    text += "\n\n";
  }
  return text;
}

std::string_view kindName(const script::Value& value) {
  switch (value.kind) {
    case script::ValueKind::Undefined: return "Undefined";
    case script::ValueKind::Number: return "Number";
    case script::ValueKind::Function: return "Function";
    case script::ValueKind::Object: return "Object";
  }
  // Reached only by a kind outside the four above. With no default label, a compiler can warn when
  // a new kind is not handled.
  return {};
}

std::string describeName(script::Interpreter& interpreter, std::string_view chain, std::string_view name) {
  std::string path(chain);
  if (!path.empty()) path += '.';
  path += name;
  // Looked up by the full path, such as "o.a" for the member a of o; a path that names nothing
  // gives an empty description.
  const script::Value* value = interpreter.find(path);
  if (value == nullptr) return {};
  // A built-in name the session bound to something else is the session's.
  const BuiltIn* known = chain.empty() ? builtIn(name) : nullptr;
  // A member never gets a built-in's description, even if it shares the name: o.sin is described
  // by its own kind and value. So is sin itself once the session has bound it to 3, as "Number:
  // 3".
  if (known != nullptr && isAsBuilt(name, *value)) return std::string(known->description);
  return std::string(kindName(*value)) + ": " + oneLine(std::string(script::printText(*value)));
}

}  // namespace frontend
