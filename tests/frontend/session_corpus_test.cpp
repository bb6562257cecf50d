// SPDX-License-Identifier: MIT
// The shared session, which the window and the page run, shows what the
// terminal shows: the recorded sessions of tests/cli/corpus run through
// it, line by line as the
// terminal feeds a piped script, and what the terminal prints of each
// entry compared with what it printed when the corpus was recorded. With
// glibc's mathematical functions (as recorded) nothing may differ; with
// another C library (WebAssembly's musl) a number may differ in its last
// digits where a transcendental function differs in its last bit. Those
// differences are listed and counted; any other fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "script/scanner/chars.h"
#include "tests/support/corpus.h"
#include "frontend/session.h"

namespace frontend {
namespace {

// The lines the terminal prints for a session, from the page's entries: a
// result unless the line was blank or quit the session, and every error.
std::vector<std::string> printedLines(const std::string& input) {
  Session page;
  std::vector<std::string> lines;
  std::size_t start = 0;
  const std::string_view text = input;
  while (start < text.size() && !page.quitting()) {
    const std::size_t feed = text.find('\n', start);
    const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
    const Entry& entry = *page.run(text.substr(start, end - start));
    // The input as it ran (a no-break space is a blank too).
    const bool blank = std::all_of(entry.input.begin(), entry.input.end(), script::isBlank);
    if (entry.failed || (!blank && !page.quitting())) lines.push_back(entry.output);
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t feed = text.find('\n'); feed != std::string_view::npos; feed = text.find('\n')) {
    lines.emplace_back(text.substr(0, feed));
    text.remove_prefix(feed + 1);
  }
  return lines;
}

// Two numbers as the console shows them, apart only in their last digits.
[[maybe_unused]] bool lastDigitsApart(const std::string& a, const std::string& b) {
  const auto number = [](const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
  };
  double x = 0;
  double y = 0;
  if (!number(a, x) || !number(b, y)) return false;
  return std::fabs(x - y) <= 1e-12 * std::max(std::fabs(x), std::fabs(y));
}

TEST(SessionCorpus, ShowsWhatTheTerminalShows) {
  const std::vector<testing::corpus::Recorded> sessions = testing::corpus::read(BRANTEL_CORPUS_PATH);
  ASSERT_GE(sessions.size(), 1000u);
  int differing = 0;
  std::size_t compared = 0;
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    const std::vector<std::string> printed = printedLines(sessions[i].input);
    const std::vector<std::string> recorded = linesOf(sessions[i].merged);
    ASSERT_EQ(printed.size(), recorded.size()) << "session " << i << ":\n" << sessions[i].input;
    compared += printed.size();
    for (std::size_t line = 0; line < printed.size(); ++line) {
      if (printed[line] == recorded[line]) continue;
#ifdef __GLIBC__
      ADD_FAILURE() << "session " << i << ", printed line " << line << ": " << printed[line] << " where "
                    << recorded[line] << " was recorded";
#else
      EXPECT_TRUE(lastDigitsApart(printed[line], recorded[line]))
          << "session " << i << ", printed line " << line << ": " << printed[line] << " where " << recorded[line]
          << " was recorded";
      ++differing;
      std::cout << "differs: session " << i << ", printed line " << line << ": " << printed[line] << " (recorded "
                << recorded[line] << ")\n";
#endif
    }
  }
  std::cout << "of " << compared << " printed lines in " << sessions.size() << " sessions, " << differing
            << " differ in their last digits\n";
}

}  // namespace
}  // namespace frontend
