// SPDX-License-Identifier: MIT
#include "frontend/transcript.h"

#include <gtest/gtest.h>

#include <string>

#include "frontend/sessionexport.h"
#include "frontend/sessionfile.h"
#include "script/interpreter/interpreter.h"

namespace frontend {
namespace {

// Runs inputs through a real interpreter, and entries made by hand through a Transcript, to check
// what is kept, compared, saved and exported. entryOf() turns an outcome into an entry, and
// sameOutcome() holds a new outcome against recorded text. The session file test and the first
// export test share the entries of sample(), so a change there alters the expected texts of both.
// Session files leave out notes and skipped inputs, while exports show them.
TEST(Transcript, AnEntryIsWhatTheInputShowed) {
  script::Interpreter interpreter;
  const Entry sum = entryOf("x = 2 * 3", script::evaluateLine(interpreter, "x = 2 * 3"));
  EXPECT_EQ(sum.input, "x = 2 * 3");
  EXPECT_EQ(sum.output, "6");
  EXPECT_FALSE(sum.failed);
  // Engine text is 8-bit; the transcript is UTF-8. An error's line feed
  // stays out.
  const Entry error = entryOf("caf\xE9", script::evaluateLine(interpreter, "caf\xE9"));
  EXPECT_EQ(error.input, "caf\xC3\xA9");
  EXPECT_TRUE(error.failed);
  EXPECT_NE(error.output.back(), '\n');
  const Entry end = entryOf("(", script::evaluateLine(interpreter, "("));
  EXPECT_TRUE(end.failed);
  EXPECT_NE(end.output.back(), '\n');
}

// The search passes over the skipped "exit" and the failed "y" and ends at "1". With no result to
// find it gives a null pointer, so a caller has to check before reading through it.
TEST(Transcript, TheNewestResultIsNeitherAnErrorNorSkipped) {
  Transcript transcript;
  EXPECT_EQ(transcript.newestResult(), nullptr);
  transcript.add({"1", "1"});
  transcript.add({"y", "near line 2: Value Error", true});
  // The values are, in order, the input, its output, whether it failed, a note and whether it was
  // skipped.
  transcript.add({"exit", "", false, "skipped", true});
  ASSERT_NE(transcript.newestResult(), nullptr);
  EXPECT_EQ(transcript.newestResult()->output, "1");
}

// A replayed input shows what was recorded when the texts are the same,
// or when both are the same failure at different lines.
struct SameRow {
  const char* input;
  const char* recorded;
  bool same;
};

TEST(Transcript, RoomMadePieceByPieceMovesTheEntriesAFewTimes) {
  // A replay in 200 pieces of 500: room asked for each piece in turn.
  Transcript transcript;
  int moved = 0;
  const Entry* first = nullptr;
  for (int piece = 0; piece < 200; ++piece) {
    // If each call made room for exactly 500 more, the entries could move once for each of the 200
    // pieces.
    transcript.reserveMore(500);
    for (int i = 0; i < 500; ++i) transcript.add({"1", "1"});
    // A new address for the first entry means the storage moved. As first starts out null, the
    // first piece counts too.
    if (&transcript[0] != first) ++moved;
    first = &transcript[0];
  }
  EXPECT_EQ(transcript.size(), 100'000U);
  // Doubling from 500 reaches 128,000 in eight steps, which makes nine moves by this count, so
  // growth by a factor stays within the bound.
  EXPECT_LE(moved, 10);
}

TEST(Transcript, ReplayedOutcomesCompareFailuresByTheirMessage) {
  // The line prefix is set aside only when it is complete: without digits, with a letter before
  // them or without "near", it counts as part of the message and the texts differ. A line feed at
  // the end makes no difference, but one more letter does.
  const SameRow rows[] = {
      {"3", "3", true},
      {"3", "4", false},
      {"1 2", "near line 7: Error before the newline", true},
      {"1 2", "near line 7: Value Error", false},
      {"1 2", "Error before the newline", true},
      {"1 2", "near line : Error before the newline", false},
      {"1 2", "near line x7: Error before the newline", false},
      {"1 2", "line 7: Error before the newline", false},
      {"(", "near line 9: Value Error", true},
      {"(", "near line 9: Value Error\n", true},
      {"(", "near line 9: Value Errors", false},
  };
  for (const SameRow& row : rows) {
    // A new interpreter for each row, so nothing one input leaves behind can change the next
    // outcome.
    script::Interpreter interpreter;
    const script::Outcome now = script::evaluateLine(interpreter, row.input);
    EXPECT_EQ(sameOutcome(now, row.recorded), row.same) << row.input << " / " << row.recorded;
  }
}

// Each entry brings its own difficulty: "a<b" needs escaping in HTML, the backticks could close a
// Markdown fence, "x" has a note, "exit" was skipped, and "#x" would read back as a comment if
// written bare.
Transcript sample() {
  Transcript transcript;
  transcript.add({"a<b", "<UNDEFINED>"});
  transcript.add({"```", "near line 2: Value Error", true});
  transcript.add({"x", "3", false, "was: 4"});
  transcript.add({"exit", "", false, "skipped", true});
  transcript.add({"#x", "1"});
  return transcript;
}

// A saved session holds what ran, without notes and skipped inputs, and
// reads back as it was.
TEST(Transcript, IsWrittenAsASessionFile) {
  const Transcript transcript = sample();
  const std::string text = sessionfile::fileText(transcript);
  EXPECT_EQ(text,
            "#!/usr/bin/env -S brantel-calc-cli -f\n"
            "a<b\n# <UNDEFINED>\n```\n# near line 2: Value Error\nx\n# 3\n #x\n# 1\n");
  // The index counts the transcript's entries, skipped ones too: 4 is "#x", although it is only
  // the fourth one written. The first line is left out, so this text can follow what a file
  // already holds.
  EXPECT_EQ(sessionfile::entriesText(transcript, 4), " #x\n# 1\n");
  const std::vector<sessionfile::Recorded> read = sessionfile::parse(text);
  ASSERT_EQ(read.size(), 4U);
  EXPECT_EQ(read[3].input, "#x");
  EXPECT_EQ(read[3].output, "1");
}

// Case does not matter, and anything unknown becomes plain text. "md" has no dot, so it is a name
// without an extension.
TEST(Export, ByTheFileNamesExtension) {
  EXPECT_EQ(exportFormatFor("a.html"), ExportFormat::Html);
  EXPECT_EQ(exportFormatFor("/x/a.HTM"), ExportFormat::Html);
  EXPECT_EQ(exportFormatFor("a.md"), ExportFormat::Markdown);
  EXPECT_EQ(exportFormatFor("a.Markdown"), ExportFormat::Markdown);
  EXPECT_EQ(exportFormatFor("a.txt"), ExportFormat::Text);
  EXPECT_EQ(exportFormatFor("a"), ExportFormat::Text);
  EXPECT_EQ(exportFormatFor("md"), ExportFormat::Text);
}

TEST(Export, AsTheConsoleShows) {
  const Transcript transcript = sample();
  const std::string html = exported(transcript, ExportFormat::Html, "#ff0000");
  // Searching backwards from position 0 can match only at the very start of the page.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0U);
  EXPECT_NE(html.find("p { white-space: pre-wrap; }"), std::string::npos);
  EXPECT_NE(html.find(".error { color: #ff0000; }"), std::string::npos);
  EXPECT_NE(html.find("<p>&gt;&gt; a&lt;b\n&lt;UNDEFINED&gt;</p>"), std::string::npos);
  EXPECT_NE(html.find("<p>&gt;&gt; ```\n<span class=\"error\">near line 2: Value Error</span></p>"), std::string::npos);
  EXPECT_NE(html.find("<p>&gt;&gt; x\n3\n<span class=\"note\">was: 4</span></p>"), std::string::npos);
  EXPECT_NE(html.find("<p>&gt;&gt; exit\n<span class=\"note\">skipped</span></p>"), std::string::npos);
  EXPECT_EQ(html.find("a<b"), std::string::npos);
  const std::string text =
      ">> a<b\n<UNDEFINED>\n>> ```\nnear line 2: Value Error\n>> x\n3\n  [was: 4]\n>> exit\n  [skipped]\n>> #x\n1\n";
  EXPECT_EQ(exported(transcript, ExportFormat::Text), text);
  // A fence ends at a run of backticks at least as long as its own, so the input of three needs a
  // fence of four.
  EXPECT_EQ(exported(transcript, ExportFormat::Markdown), "# Brantel Calc session\n\n````text\n" + text + "````\n");
  // Every text whole, however long: a page is not laid out by the console.
  Transcript longOne;
  std::string input = "1";
  // Gives an input of 10,001 characters whose sum is 5001.
  for (int i = 0; i < 5'000; ++i) input += "+1";
  longOne.add({input, "5001"});
  const std::string page = exported(longOne, ExportFormat::Html);
  EXPECT_NE(page.find(input), std::string::npos);
  EXPECT_EQ(page.find("characters)"), std::string::npos);
}

// Where a file was opened or a session continued is marked between the
// entries, in every format; blanks and line breaks in a page stay as typed.
TEST(Export, MarksWhereEntriesCameFrom) {
  Transcript transcript;
  transcript.mark("Opened <a>_b.calc");
  transcript.add({"1  +  1", "2"});
  transcript.add({"x", "near line 2: Variable \"x\" is undefined\nsee above", true});
  transcript.mark("Continued a session");
  transcript.add({"2", "2"});
  // A mark with no entry after it must still be written.
  transcript.mark("Opened c.calc");
  EXPECT_EQ(exported(transcript, ExportFormat::Text),
            "--- Opened <a>_b.calc ---\n>> 1  +  1\n2\n>> x\nnear line 2: Variable \"x\" is undefined\nsee above\n"
            "--- Continued a session ---\n>> 2\n2\n--- Opened c.calc ---\n");
  // Each mark stands outside the code blocks, so the block before it is closed and a new one opens
  // only if entries follow; the last mark leaves no empty block. Outside a fence "<", ">" and "_"
  // need a backslash, inside one the text stays as typed.
  EXPECT_EQ(exported(transcript, ExportFormat::Markdown),
            "# Brantel Calc session\n\n*Opened \\<a\\>\\_b.calc*\n\n```text\n>> 1  +  1\n2\n>> x\n"
            "near line 2: Variable \"x\" is undefined\nsee above\n```\n\n*Continued a session*\n\n```text\n>> 2\n2\n```\n\n"
            "*Opened c.calc*\n\n");
  const std::string html = exported(transcript, ExportFormat::Html);
  EXPECT_NE(html.find("<p class=\"mark\">Opened &lt;a&gt;_b.calc</p>\n<p>&gt;&gt; 1  +  1\n2</p>"), std::string::npos);
  // The error's second line stays inside the same span, and the paragraph ends before the mark
  // begins.
  EXPECT_NE(html.find("undefined\nsee above</span></p>\n<p class=\"mark\">Continued a session</p>"), std::string::npos);
  EXPECT_NE(html.find("<p class=\"mark\">Opened c.calc</p>\n</body>"), std::string::npos);
}

}  // namespace
}  // namespace frontend
