// SPDX-License-Identifier: MIT
#include "frontend/sessionfile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace frontend::sessionfile {
namespace {

// Checks the text form of a session from both sides: appendEntry() and plotText() build it, and
// parse(), plotIn(), summarize() and open() read it back. An input takes one line, its output the
// next one behind "# ", and a plot sits between entries on comment lines. The reading and summary
// tables each feed one parameterized body, so a new case is a new row. Summary counts are also
// held against parse() on the same text, which keeps the two ways of reading in step.
TEST(SessionFileWriting, EachInputThenWhatItShowed) {
  std::string text = std::string(firstLine) + "\n";
  appendEntry(text, "x = 2", "2");
  appendEntry(text, "y", "near line 2: Variable \"y\" is undefined");
  // Written as it is, this input would read back as a comment, so one blank goes in front of it.
  appendEntry(text, "#x", "near line 3: Value Error");
  // A leading blank gets one more, because reading takes one off: " 1" is stored as "  1".
  appendEntry(text, " 1", "1");
  // An empty output still gets its "# " line, which keeps it apart from an input with no recorded
  // output.
  appendEntry(text, "caf\xC3\xA9", "");
  // An empty input becomes a single blank, since a line with nothing on it counts as spacing.
  appendEntry(text, "", "<UNDEFINED>");
  EXPECT_EQ(text,
            "#!/usr/bin/env -S brantel-calc-cli -f\n"
            "x = 2\n# 2\n"
            "y\n# near line 2: Variable \"y\" is undefined\n"
            " #x\n# near line 3: Value Error\n"
            "  1\n# 1\n"
            "caf\xC3\xA9\n# \n"
            " \n# <UNDEFINED>\n");
}

struct ReadRow {
  std::string name;
  std::string text;
  std::vector<std::string> inputs;  // each input with " -> output" when one is recorded
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadRow.
void PrintTo(const ReadRow& row, std::ostream* out) { *out << row.name; }

class SessionFileReading : public ::testing::TestWithParam<ReadRow> {};

// Read by the rule: "# " right after an input is its output; any other
// line that starts with "#" is a comment, and a blank line is spacing,
// never an input.
TEST_P(SessionFileReading, FollowsTheRule) {
  std::vector<std::string> read;
  for (const Recorded& entry : parse(GetParam().text)) {
    read.push_back(entry.output ? entry.input + " -> " + *entry.output : entry.input);
  }
  EXPECT_EQ(read, GetParam().inputs);
}

// In the first row "# 2" directly follows "y = x + 1" and is its output; the next "# " line
// follows an output, so it is a comment. In "guarded inputs" one blank comes off each line: " "
// gives an empty input, "  y" gives " y".
INSTANTIATE_TEST_SUITE_P(
    Table, SessionFileReading,
    ::testing::Values(
        ReadRow{"comments, spacing, Windows line ends",
                "# a comment first\r\nx = 1\r\n\r\ny = x + 1\n# 2\n# said again, a comment\n#no blank: a comment\nexit\n\n",
                {"x = 1", "y = x + 1 -> 2", "exit"}},
        ReadRow{"a comment after a blank line", "x = 1\n\n# hello\n", {"x = 1"}},
        ReadRow{"a comment at the start", "# hello\nx = 1\n# 1\n", {"x = 1 -> 1"}},
        ReadRow{"a comment after the first line", "#!/usr/bin/env -S brantel-calc-cli -f\n# hello\n", {}},
        ReadRow{"blank lines only", "\n\n\r\n", {}},
        ReadRow{"guarded inputs", " \n# 0\n #x\n  y\n", {" -> 0", "#x", " y"}},
        ReadRow{"no last line feed", "1\n# 1\n2", {"1 -> 1", "2"}},
        ReadRow{"old Mac line ends", "#!/usr/bin/env -S brantel-calc-cli -f\ra = 1\r# 1\r\rb\r", {"a = 1 -> 1", "b"}},
        ReadRow{"line ends mixed", "a\rb\r\nc\nd", {"a", "b", "c", "d"}},
        ReadRow{"what was written", "#!/usr/bin/env -S brantel-calc-cli -f\n #x\n# a\n  1\n# 1\n \n# \n   \n# \n",
                {"#x -> a", " 1 -> 1", " -> ", "   -> "}}));

TEST(SessionFileReading, StopsAfterTheMostAsked) {
  EXPECT_EQ(parse("1\n2\n3\n", 2).size(), 2u);
}

// A plot goes into a file as comment lines and comes back as it was: the
// last one written wins, and the inputs around it read as before.
TEST(SessionFilePlots, RoundTripAsComments) {
  Plot plot;
  plot.variable = "t";
  plot.from = " -2*\xCF\x80";
  // A line feed would break the comment line in two, so it comes back as a blank, the one
  // difference expected below.
  plot.to = "a\nb";
  // Pairs that are easy to confuse: a colour with one letter too many is curve text, a "#" may
  // stand inside the text, and a colour may come without text.
  plot.curves = {{"sin(t)", "#1f77b4"}, {"#1f77b4x", ""}, {" t^2 # not a colour", ""}, {"", "#D62728"}};
  std::string text = std::string(firstLine) + "\n";
  appendEntry(text, "a = 2", "2");
  text += plotText(Plot{});
  appendEntry(text, "a", "2");
  text += plotText(plot);
  appendEntry(text, "b = 3", "3");

  std::vector<std::string> inputs;
  // A plot line taken for an input or an output would change this list, and "none" would show an
  // output that got lost.
  for (const Recorded& entry : parse(text)) inputs.push_back(entry.input + " -> " + entry.output.value_or("none"));
  EXPECT_EQ(inputs, (std::vector<std::string>{"a = 2 -> 2", "a -> 2", "b = 3 -> 3"}));

  const std::optional<Plot> read = plotIn(text);
  ASSERT_TRUE(read);
  Plot expected = plot;
  expected.to = "a b";
  EXPECT_EQ(*read, expected);
  // A plot with nothing set still has text that starts a plot, so it does not read back as
  // nullopt.
  EXPECT_EQ(plotIn(plotText(Plot{})), Plot{});
  EXPECT_EQ(plotIn(text.substr(0, text.find("#plot"))), std::nullopt);
  // A plot's lines without the line that starts it are not a plot.
  EXPECT_EQ(plotIn("#plot from 1\n#plot curve x\n"), std::nullopt);
}

struct SummaryRow {
  std::string name;
  std::string text;
  Summary summary;
};
void PrintTo(const SummaryRow& row, std::ostream* out) { *out << row.name; }

class SessionFileSummary : public ::testing::TestWithParam<SummaryRow> {};

// The summary counts the inputs parse() reads.
TEST_P(SessionFileSummary, CountsWhatParseReads) {
  const Summary summary = summarize(GetParam().text);
  EXPECT_EQ(summary.inputs, GetParam().summary.inputs);
  EXPECT_EQ(summary.inputs, parse(GetParam().text).size());
  EXPECT_EQ(summary.first, GetParam().summary.first);
  EXPECT_EQ(summary.last, GetParam().summary.last);
}

// In "several" the guarded " #x" counts and the carriage return is dropped from "3 + 3", giving
// three inputs.
INSTANTIATE_TEST_SUITE_P(
    Table, SessionFileSummary,
    ::testing::Values(SummaryRow{"empty", std::string(firstLine) + "\n", {0, "", ""}},
                      SummaryRow{"one", "#!x\n a = 1\n# 1\n#plot variable x\n", {1, "a = 1", "a = 1"}},
                      SummaryRow{"several", "1\n# 1\n\n #x\n# 2\r\n3 + 3\r\n", {3, "1", "3 + 3"}}));

}  // namespace
// Only UTF-8 text within the limits opens as a session; what is refused
// says why, with the file's name.
TEST(SessionFileOpen, RefusesWhatIsNoSessionText) {
  // More lines than mostInputs but not one input: the limit counts inputs, so this opens.
  const std::string many(mostInputs + 1, '\n');
  std::string tooMany;
  for (std::size_t i = 0; i <= mostInputs; ++i) tooMany += "1\n";
  // An empty refusal means the bytes open. The row with a NUL gives its length, 4, because a plain
  // literal would end at the NUL. The UTF-8 rows hold a stray byte, an overlong form, a surrogate
  // and a sequence cut short.
  const std::pair<std::string, std::string> rows[] = {
      {"\xEF\xBB\xBF" "1+1\n# 2\n", ""},
      {"x = 2 \xC3\x97 3\n", ""},
      {many, ""},
      {std::string("1\0002\n", 4), "a.calc is not a text file."},
      {"1 \xFF\n", "a.calc is not UTF-8 text."},
      {"\xC0\xAF\n", "a.calc is not UTF-8 text."},
      {"\xED\xA0\x80\n", "a.calc is not UTF-8 text."},
      {"\xE2\x82", "a.calc is not UTF-8 text."},
      {tooMany, "a.calc holds more than 100000 inputs, too many to open as a session."},
      {std::string(largestFile + 1, ' '), "a.calc is too large to open as a session (more than 16 MB)."},
  };
  for (const auto& [bytes, refusal] : rows) {
    SCOPED_TRACE(bytes.substr(0, 20));
    const Opened opened = open(bytes, "a.calc");
    EXPECT_EQ(opened.refusal, refusal);
    if (refusal.empty()) {
      // The blank lines give no input, the other accepted rows one.
      EXPECT_LE(opened.inputs.size(), 1u);
    }
  }
  EXPECT_EQ(open("\xEF\xBB\xBF" "1+1\n# 2\n", "a.calc").inputs.front().input, "1+1");
  // With the third argument true, the text refused above gives all its inputs.
  EXPECT_EQ(open(tooMany, "log", true).inputs.size(), mostInputs + 1) << "a log is read whole";
}

}  // namespace frontend::sessionfile
