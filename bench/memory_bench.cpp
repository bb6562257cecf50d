// SPDX-License-Identifier: MIT
// Memory under hostile sessions: one session per run (peak memory is a
// property of the process), its time per input and the peak resident size.
//   memory_bench doubling   o.a = o / o.b = o, 40 inputs
//   memory_bench long-name  a member with a 1 MiB name, then the same
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "script/interpreter/interpreter.h"

int main(int argc, char** argv) {
  const std::string_view which = argc > 1 ? argv[1] : "doubling";
  if (which != "doubling" && which != "long-name") {
    std::fprintf(stderr, "usage: memory_bench doubling|long-name\n");
    return 2;
  }
  script::Interpreter interpreter;
  script::evaluateLine(interpreter, "o = Object()");
  if (which == "long-name") script::evaluateLine(interpreter, "o." + std::string(1 << 20, 'n') + " = 1");
  std::vector<double> times;
  int failed = 0;
  for (int i = 0; i < 40; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const script::Outcome outcome = script::evaluateLine(interpreter, i % 2 == 0 ? "o.a = o" : "o.b = o");
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (outcome.failed) ++failed;
  }
  const auto probeStart = std::chrono::steady_clock::now();
  const script::Outcome probe = script::evaluateLine(interpreter, "2 + 2");
  const double probeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - probeStart).count();
  std::sort(times.begin(), times.end());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%-10s 40 inputs, %2d failed   per input: median %8.2f ms, max %8.2f ms   then 2 + 2 = %s in %.3f ms   "
              "peak RSS %6.1f MiB\n",
              std::string(which).c_str(), failed, times[times.size() / 2], times.back(), probe.shown().c_str(), probeMs,
              static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
