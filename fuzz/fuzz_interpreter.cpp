// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary bytes as a session of one Interpreter. With the
// first byte even, the rest is split at line feeds and fed one input at a
// time, as the window and the terminal companion do; with it odd, the rest
// goes to run() whole, final line feed or not.
//
// Besides "no crash, no leak", two properties are checked in the line-by-line
// mode: whatever an input did, the probe input 7 fed after it shows 7 while
// print is still the built-in one (a failed line whose rest leaked into the
// next input breaks it at once); and a second session, which previews the
// input and the one after it before running each, shows exactly what the
// first one shows (a preview that changed anything breaks it).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/runtime/budget.h"
#include "script/interpreter/interpreter.h"
#include "script/runtime/natives.h"

namespace {

void expectProbeShowsItself(script::Interpreter& interpreter) {
  const script::Value* print = interpreter.globalScope().lookup("print");
  if (print == nullptr || print->kind != script::ValueKind::Function || print->native != script::nativePrint) return;
  const script::Outcome probe = script::evaluateLine(interpreter, "7");
  if (probe.failed || probe.shown() != "7") __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Self-copies may double a value per input; a small limit keeps every
  // run quick and well inside the fuzzer's memory limit.
  const auto limited = [](script::Interpreter& interpreter) {
    interpreter.budget().setLimit(interpreter.budget().used() + (4 << 20));
  };
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  {
    if ((data[0] & 1) == 0) {
      std::vector<std::string> inputs;
      for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        inputs.emplace_back(text.substr(start, end - start));
        start = end + 1;
      }
      // The two sessions meet the same memory budget.
      std::vector<script::Outcome> shown;
      int quits = 0;
      {
        script::Interpreter interpreter;
        limited(interpreter);
        interpreter.setQuitHandler([&quits] { ++quits; });
        for (const std::string& input : inputs) {
          shown.push_back(script::evaluateLine(interpreter, input));
          expectProbeShowsItself(interpreter);
        }
      }
      int previewedQuits = 0;
      script::Interpreter previewed;
      limited(previewed);
      previewed.setQuitHandler([&previewedQuits] { ++previewedQuits; });
      for (std::size_t i = 0; i < inputs.size(); ++i) {
        (void)previewed.preview(inputs[i]);
        if (i + 1 < inputs.size()) (void)previewed.preview(inputs[i + 1]);
        // A plot of the input, which must leave the session as it was too.
        const double xs[] = {0.5, 2};
        (void)previewed.sample(inputs[i], "x", xs);
        const script::Outcome outcome = script::evaluateLine(previewed, inputs[i]);
        if (outcome.failed != shown[i].failed || outcome.shown() != shown[i].shown()) __builtin_trap();
        expectProbeShowsItself(previewed);
      }
      if (quits != previewedQuits) __builtin_trap();
    } else {
      script::Interpreter interpreter;
      limited(interpreter);
      interpreter.run(std::string(text));
      (void)script::printText(interpreter.run("x\n"));
    }
  }
  if (script::TokenHandle::freshAlive() != 0) __builtin_trap();
  return 0;
}
