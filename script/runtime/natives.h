// SPDX-License-Identifier: MIT
// The built-in functions of the script language.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "script/runtime/format.h"
#include "script/runtime/value.h"

namespace script {

Value nativeObject(Arguments arguments);
Value nativeExit(Arguments arguments);
Value nativePrint(Arguments arguments);

// The mathematical family, in binding order: sin, sinh, asin, cos, cosh,
// acos, tan, tanh, atan, exp, ln, lg, sqrt.
struct MathNative {
  std::string_view name;
  NativeFunction native;
};
const std::vector<MathNative>& mathNatives();

// The text print gives for one value; a number's is written at `room`
// (numberRoom bytes).
std::string_view printText(const Value& value, char* room);
inline std::string printText(const Value& value) {
  NumberText scratch;
  return std::string(printText(value, scratch.chars.data()));
}

// exit and quit are plain functions with no bound state, so they reach the
// front end's quit handler through the run in progress on this thread: the
// Interpreter installs its handler for the length of each run.
class QuitHandlerScope {
 public:
  explicit QuitHandlerScope(const std::function<void()>* handler);
  QuitHandlerScope(const QuitHandlerScope&) = delete;
  QuitHandlerScope& operator=(const QuitHandlerScope&) = delete;
  ~QuitHandlerScope();

 private:
  const std::function<void()>* previous_;
};

}  // namespace script
