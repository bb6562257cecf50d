// SPDX-License-Identifier: MIT
#include "script/runtime/natives.h"

#include <array>
#include <cmath>

#include "script/runtime/errors.h"
#include "script/runtime/format.h"

namespace script {
namespace {

thread_local const std::function<void()>* activeQuitHandler = nullptr;

struct MathRule {
  const char* name;
  double (*function)(double);
  // The first nine report a missing argument themselves; the last four read
  // it with a bounds-checked access, which fails as an unknown error.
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

template <std::size_t I>
Value callMath(std::vector<Value> arguments) {
  constexpr MathRule rule = mathRules[I];
  if (arguments.empty() && rule.checksMissing) throw ScriptError(messages::needParameter(rule.name));
  const Value& first = arguments.at(0);
  if (first.kind != ValueKind::Number) throw ScriptError(messages::numberParameters(rule.name));
  return Value::makeNumber(rule.function(first.toNumber()));
}

template <std::size_t... I>
std::vector<MathNative> makeMathNatives(std::index_sequence<I...>) {
  return {MathNative{mathRules[I].name, &callMath<I>}...};
}

}  // namespace

Value nativeObject(std::vector<Value>) {
  Value object;
  object.kind = ValueKind::Object;
  return object;
}

Value nativeExit(std::vector<Value>) {
  if (activeQuitHandler != nullptr && *activeQuitHandler) (*activeQuitHandler)();
  return Value();
}

std::string printText(const Value& value) {
  switch (value.kind) {
    case ValueKind::Number: return formatNumber(value.number);
    case ValueKind::Function: return messages::functionText;
    case ValueKind::Object: return messages::objectText;
    case ValueKind::Undefined: break;
  }
  return messages::undefinedText;
}

Value nativePrint(std::vector<Value> arguments) {
  // Each argument replaces the whole text, so the last one is shown.
  Value result;
  for (const Value& argument : arguments) result.text = printText(argument);
  return result;
}

const std::vector<MathNative>& mathNatives() {
  static const std::vector<MathNative> natives =
      makeMathNatives(std::make_index_sequence<mathRules.size()>());
  return natives;
}

QuitHandlerScope::QuitHandlerScope(const std::function<void()>* handler)
    : previous_(activeQuitHandler) {
  activeQuitHandler = handler;
}

QuitHandlerScope::~QuitHandlerScope() { activeQuitHandler = previous_; }

}  // namespace script
