// SPDX-License-Identifier: MIT
#include "script/runtime/interpreter.h"

#include <bit>
#include <memory>

#include "script/runtime/errors.h"
#include "script/runtime/natives.h"

namespace script {
namespace {

// Runs script lines against one set of globals and turns each result into display text. The
// constructor fills the global scope with the natives and two constants, run() evaluates a source
// under the quit handler, and evaluateLine() passes the result to whatever print is bound to.
// Failures travel as a pending flag with a text, which evaluateLine() collects and clears.
std::unique_ptr<Value> constant(unsigned long long bits) {
  return std::make_unique<Value>(Value::makeNumber(std::bit_cast<double>(bits)));
}

}  // namespace

Interpreter::Interpreter() : evaluator_(scanner_, globals_, *this) {
  globals_.define("Object", nativeObject);
  globals_.define("exit", nativeExit);
  globals_.define("quit", nativeExit);
  globals_.define("print", nativePrint);
  globals_.bind("pi", constant(piBits));
  globals_.bind("e", constant(eBits));
  for (const MathNative& math : mathNatives()) globals_.define(std::string(math.name), math.native);
}

Value Interpreter::run(std::string source) {
  scanner_.setSource(std::move(source));
  // Its destructor puts the previous handler back on both the normal and the throwing path.
  const QuitHandlerScope quit(&quitHandler_);
  try {
    return evaluator_.runProgram();
  } catch (...) {
    // The line loop catches every failure of a line; this only guards
    // against one while it was reporting (memory exhaustion).
    try {
      reportError(messages::nearLine + std::to_string(scanner_.line - 1) + messages::unknownError);
    } catch (...) {
      // Setting the flag needs no memory, so the failure is still signalled when building its text
      // has failed; lastError_ then keeps what it held.
      errorPending_ = true;
    }
    return Value();
  }
}

void Interpreter::reportError(std::string text) {
  lastError_ = std::move(text);
  errorPending_ = true;
}

Outcome evaluateLine(Interpreter& interpreter, std::string line) {
  line += '\n';
  Value result = interpreter.run(std::move(line));
  if (interpreter.hasError()) {
    Outcome outcome{true, interpreter.errorText()};
    // Without this, the next successful line would be taken for a failed one.
    interpreter.clearError();
    return outcome;
  }
  // Looked up afresh for each line, since the global name may have been bound to something else
  // meanwhile.
  const Value* print = interpreter.globalScope().lookup("print");
  if (print == nullptr || print->kind != ValueKind::Function) {
    return {true, messages::printNotAFunction};
  }
  try {
    std::vector<Value> arguments;
    arguments.push_back(std::move(result));
    return {false, print->native(std::move(arguments)).text};
  } catch (const std::exception& error) {
    return {true, error.what()};
  }
}

}  // namespace script
