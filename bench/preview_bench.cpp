// SPDX-License-Identifier: MIT
// Time of one live preview (what the window runs on every keystroke) in a
// large session: 10,000 bindings and an object of 100,000 members, against
// the same input evaluated for real in an empty session.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "script/interpreter/interpreter.h"

namespace {

template <class Body>
double medianMicroseconds(int samples, Body&& body) {
  std::vector<double> times;
  for (int i = 0; i < samples; ++i) {
    const auto start = std::chrono::steady_clock::now();
    body(i);
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  script::Interpreter large;
  const auto numbered = [](const char* prefix, int i, const char* middle, int j) {
    std::string text = prefix;
    text += std::to_string(i);
    text += middle;
    text += std::to_string(j);
    return text;
  };
  for (int i = 0; i < 10'000; ++i) script::evaluateLine(large, numbered("x", i, " = ", i));
  script::evaluateLine(large, "o = Object()");
  for (int i = 0; i < 100'000; ++i) script::evaluateLine(large, numbered("o.m", i, " = ", i));

  const std::vector<std::string> inputs = {"2 * sin(pi / 6) + sqrt(16)", "y = 3 * 4 - 1", "Object p",
                                           "q = (1 + 2) * 3 ^ 2 / 7"};
  const int samples = 2001;
  std::printf("%-28s %16s %16s %8s\n", "input", "preview (us)", "real, empty (us)", "ratio");
  bool met = true;
  for (const std::string& input : inputs) {
    const double preview = medianMicroseconds(samples, [&](int) { (void)large.preview(input); });
    // Each time a new, empty session: only the evaluation itself is timed.
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
      script::Interpreter empty;
      const auto start = std::chrono::steady_clock::now();
      (void)script::evaluateLine(empty, input);
      times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    const double realOnly = times[times.size() / 2];
    std::printf("%-28s %16.2f %16.2f %7.2fx\n", input.c_str(), preview, realOnly, preview / realOnly);
    met = met && preview <= 1000 && preview <= 1.5 * realOnly;
  }
  const double members = medianMicroseconds(samples, [&](int i) {
    (void)large.preview(numbered("o.m", i * 37 % 100'000, " * x", i % 10'000));
  });
  std::printf("%-28s %16.2f\n", "o.mN * xM (large session)", members);
  met = met && members <= 1000;
  std::printf("target (at most 1 ms, at most 1.5x the real input on an empty session): %s\n", met ? "met" : "NOT met");

  // A line that makes many changes: each link of the chain creates a member,
  // and each change is noted so that the preview can take it back.
  std::string chain = "o";
  while (chain.size() < 30'000) chain += ".a";
  chain += " = 1";
  script::Interpreter small;
  script::evaluateLine(small, "Object o");
  const double chained = medianMicroseconds(21, [&](int) { (void)small.preview(chain); }) / 1000;
  std::printf("%-28s %16.2f ms\n", "30,000-character chain", chained);
  std::printf("target (at most 50 ms): %s\n", chained <= 50 ? "met" : "NOT met");
  return 0;
}
