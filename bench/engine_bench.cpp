// SPDX-License-Identifier: MIT
// Engine throughput: inputs per second for a representative mix, and the
// print formatter alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "script/runtime/format.h"
#include "script/interpreter/interpreter.h"

namespace {

// Arithmetic with variables, member access, natives and errors, in the
// proportions a calculator session might have.
const std::vector<std::string> mix = {
    "x = 4",
    "y = x * 2.5 + 1",
    "(x + y) / 3 - x ^ 2",
    "r = sqrt(x * x + y * y)",
    "o = Object()",
    "o.width = 3",
    "o.area = o.width * r",
    "sin(pi / 6) + cos(0)",
    "ln(e) + lg(1000) + exp(1)",
    "area = pi * r^2",
    "z + 1",
    "1 2",
    "-2^2 * (3 - 1.5e-3)",
    "atan(1) * 4 - pi",
};

// One interpreter serves the whole run, so the order of the mix matters: x and y are assigned
// before the lines that read them, and o before its members. From the second pass on, the
// assignments overwrite names that already exist.
void EngineMix(benchmark::State& state) {
  script::Interpreter interpreter;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(script::evaluateLine(interpreter, mix[i]));
    if (++i == mix.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EngineMix);

void EngineArithmetic(benchmark::State& state) {
  script::Interpreter interpreter;
  // x needs a value before the loop reads it. Repeating the update moves x towards (1/7) / 0.001,
  // about 142.86, so it neither overflows nor fades to zero however many iterations run.
  script::evaluateLine(interpreter, "x = 1");
  for (auto _ : state) {
    benchmark::DoNotOptimize(script::evaluateLine(interpreter, "x = x * 0.999 + 1 / 7"));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EngineArithmetic);

void PrintFormat(benchmark::State& state) {
  // The fixed seed gives each run the same numbers.
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-20, 20);
  std::vector<double> values(4096);
  for (double& value : values) value = mantissa(random) * std::pow(10.0, exponent(random));
  values[0] = 3;
  values[1] = 0.1 + 0.2;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(script::formatNumber(values[i]));
    // The mask wraps the index only because the size is a power of two: 4095 + 1 = 4096, and 4096
    // & 4095 = 0.
    i = (i + 1) & (values.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PrintFormat);

}  // namespace

BENCHMARK_MAIN();
