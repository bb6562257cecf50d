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
// (numberRoom bytes), which any other value does not need (it may be null).
std::string_view printText(const Value& value, char* room);
inline std::string printText(const Value& value) {
  NumberText scratch;
  return std::string(printText(value, scratch.chars.data()));
}

// exit and quit are plain functions with no bound state, so they reach the
// front end's quit handler through the run in progress on this thread: the
// Interpreter installs its handler for the length of each run, that is for
// every input line, so the scope is defined here and inlined.
class QuitHandlerScope {
 public:
  explicit QuitHandlerScope(const std::function<void()>* handler) : previous_(active_) { active_ = handler; }
  QuitHandlerScope(const QuitHandlerScope&) = delete;
  QuitHandlerScope& operator=(const QuitHandlerScope&) = delete;
  ~QuitHandlerScope() { active_ = previous_; }

  // The handler of the run in progress on this thread, or null.
  static const std::function<void()>* active() { return active_; }

 private:
  const std::function<void()>* previous_;
  // Constant-initialised here, so that every use reads the thread's own
  // variable directly.
  static inline thread_local const std::function<void()>* active_ = nullptr;
};

}  // namespace script
