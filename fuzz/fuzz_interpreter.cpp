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

#include "script/runtime/budget.h"
#include "script/runtime/interpreter.h"
#include "script/runtime/natives.h"

namespace {

void expectProbeShowsItself(script::Interpreter& interpreter) {
  const script::Value* print = interpreter.globalScope().lookup("print");
  if (print == nullptr || print->kind != script::ValueKind::Function || print->native != script::nativePrint) return;
  const script::Outcome probe = script::evaluateLine(interpreter, "7");
  if (probe.failed || probe.text != "7") __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Self-copies may double a value per input; a small limit keeps every
  // run quick and well inside the fuzzer's memory limit.
  script::MemoryBudget::setLimit(script::MemoryBudget::used() + (4 << 20));
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  {
    script::Interpreter interpreter;
    int quits = 0;
    interpreter.setQuitHandler([&quits] { ++quits; });
    if ((data[0] & 1) == 0) {
      script::Interpreter previewed;
      int previewedQuits = 0;
      previewed.setQuitHandler([&previewedQuits] { ++previewedQuits; });
      std::size_t start = 0;
      while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string input(text.substr(start, end - start));
        const std::size_t nextEnd = end < text.size() ? std::min(text.find('\n', end + 1), text.size()) : end;
        (void)previewed.preview(input);
        if (end < text.size()) (void)previewed.preview(text.substr(end + 1, nextEnd - end - 1));
        const script::Outcome expected = script::evaluateLine(interpreter, input);
        const script::Outcome actual = script::evaluateLine(previewed, input);
        if (expected.failed != actual.failed || expected.text != actual.text || quits != previewedQuits) {
          __builtin_trap();
        }
        expectProbeShowsItself(interpreter);
        expectProbeShowsItself(previewed);
        start = end + 1;
      }
    } else {
      interpreter.run(std::string(text));
      (void)script::printText(interpreter.run("x\n"));
    }
  }
  if (script::TokenHandle::freshAlive() != 0) __builtin_trap();
  return 0;
}
