// SPDX-License-Identifier: MIT
#include "script/runtime/natives.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "script/runtime/errors.h"

namespace script {
namespace {

// Holds the built-in functions and the table behind the mathematical ones. Each row of the table
// becomes a plain function through callMath, and mathNatives() hands out the resulting list for
// binding. The remaining natives make an object, call the active quit handler or turn values into
// text, for which print relies on printText().
struct MathRule {
  const char* name;
  double (*function)(double);
  // The first nine report a missing argument themselves; for the last four
  // it fails as a bounds-checked read would, as an unknown error.
  bool checksMissing;
};

constexpr std::array<MathRule, 13> mathRules{{
    {"sin", [](double x) { return std::sin(x); }, true},
    {"sinh", [](double x) { return std::sinh(x); }, true},
    {"asin", [](double x) { return std::asin(x); }, true},
    {"cos", [](double x) { return std::cos(x); }, true},
    {"cosh", [](double x) { return std::cosh(x); }, true},
    {"acos", [](double x) { return std::acos(x); }, true},
    {"tan", [](double x) { return std::tan(x); }, true},
    {"tanh", [](double x) { return std::tanh(x); }, true},
    {"atan", [](double x) { return std::atan(x); }, true},
    {"exp", [](double x) { return std::exp(x); }, false},
    {"ln", [](double x) { return std::log(x); }, false},
    {"lg", [](double x) { return std::log10(x); }, false},
    {"sqrt", [](double x) { return std::sqrt(x); }, false},
}};

// A NativeFunction is a bare pointer and cannot carry its rule, so the row index is a template
// argument and each row gets a function of its own.
template <std::size_t I>
Value callMath(Arguments arguments) {
  constexpr MathRule rule = mathRules[I];
  if (arguments.empty()) {
    if (rule.checksMissing) throw ScriptError(messages::needParameter(rule.name));
    throw std::out_of_range("no argument");
  }
  const Value& first = arguments[0];
  // Checked ahead of toNumber(), whose own error would not name the function. Arguments after the
  // first are ignored: sin(0, 5) gives 0.
  if (first.kind != ValueKind::Number) throw ScriptError(messages::numberParameters(rule.name));
  return Value::makeNumber(rule.function(first.toNumber()));
}

template <std::size_t... I>
std::vector<MathNative> makeMathNatives(std::index_sequence<I...>) {
  // The pack expands in index order, so the list keeps the order of the table.
  return {MathNative{mathRules[I].name, &callMath<I>}...};
}

}  // namespace

Value nativeObject(Arguments) {
  Value object;
  object.kind = ValueKind::Object;
  return object;
}

Value nativeExit(Arguments) {
  // Two cases do nothing: no run in progress on this thread (null), and a handler that was never
  // set, since calling an empty std::function throws.
  if (const auto* handler = QuitHandlerScope::active(); handler != nullptr && *handler) (*handler)();
  return Value();
}

std::string_view printText(const Value& value, char* room) {
  switch (value.kind) {
    case ValueKind::Number:
      // The view points into `room`, so it is valid only as long as that buffer is. Its length is
      // the end writeNumber returns less the start.
      return std::string_view(room, static_cast<std::size_t>(writeNumber(value.number, room) - room));
    case ValueKind::Function: return messages::functionText;
    case ValueKind::Object: return messages::objectText;
    case ValueKind::Undefined: break;
  }
  return messages::undefinedText;
}

Value nativePrint(Arguments arguments) {
  // Each argument replaces the whole text, so the last one is shown.
  Value result;
  // print(1, 2) leaves "2"; with no arguments the text stays empty. The result's kind remains
  // Undefined either way.
  for (const Value& argument : arguments) result.text = printText(argument);
  return result;
}

const std::vector<MathNative>& mathNatives() {
  // Built on the first call and shared by later ones, so the returned reference stays valid.
  static const std::vector<MathNative> natives =
      makeMathNatives(std::make_index_sequence<mathRules.size()>());
  return natives;
}

}  // namespace script
