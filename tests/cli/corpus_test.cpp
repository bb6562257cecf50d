// SPDX-License-Identifier: MIT
// The terminal companion's sessions against a recorded reference: a few
// thousand generated sessions (scripts/make-corpus, tests/support/corpus.h)
// whose output, error stream, merged order and exit status must not change
// by a byte.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/terminal.h"
#include "tests/support/corpus.h"

namespace cli {
namespace {

using testing::corpus::Recorded;

// Feeds a text line by line as the piped mode does: a last line without a
// line feed is an input too, and nothing is read after exit or quit.
int runSession(const std::string& input, Output& out, Output& err) {
  Terminal terminal(out, err);
  std::size_t start = 0;
  while (start < input.size() && !terminal.quitRequested()) {
    const std::size_t feed = input.find('\n', start);
    const std::size_t end = feed == std::string::npos ? input.size() : feed;
    terminal.feed(std::string_view(input).substr(start, end - start));
    start = end + 1;
  }
  terminal.flush();
  return terminal.exitStatus();
}

TEST(RecordedSessions, ShowExactlyWhatTheyShowed) {
#ifndef __GLIBC__
  // The sessions were recorded with glibc's mathematical functions; another
  // C library may differ from them in a last digit, which is no change of
  // the engine's behaviour.
  GTEST_SKIP() << "recorded with glibc's libm";
#endif
  const std::vector<Recorded> sessions = testing::corpus::read(BRANTEL_CORPUS_PATH);
  ASSERT_GE(sessions.size(), 1000u);
  int mismatches = 0;
  for (std::size_t i = 0; i < sessions.size() && mismatches < 5; ++i) {
    const Recorded& recorded = sessions[i];
    std::string outText, errText, mergedText;
    int status = 0;
    {
      Output out(outText), err(errText), merged(mergedText);
      status = runSession(recorded.input, out, err);
      runSession(recorded.input, merged, merged);
    }
    const bool same = outText == recorded.out && errText == recorded.err && mergedText == recorded.merged &&
                      status == recorded.status;
    if (!same) {
      ++mismatches;
      ADD_FAILURE() << "session " << i << " input:\n" << recorded.input << "\nexpected out:\n" << recorded.out
                    << "\ngot:\n" << outText << "\nexpected err:\n" << recorded.err << "\ngot:\n" << errText
                    << "\nexpected status " << recorded.status << ", got " << status;
    }
  }
}

}  // namespace
}  // namespace cli
