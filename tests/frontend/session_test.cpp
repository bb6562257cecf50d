// SPDX-License-Identifier: MIT
#include "frontend/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/endedsession.h"

namespace frontend {
namespace {

// Drives a session directly, with no store or window around it, and judges it by its transcript,
// its state and the text of its file. Inputs reach it in two ways: typed one at a time through
// run, or handed over as a list to beginReplay and then run in pieces by calling replay until a
// piece says it has ended. Tests of typing and replay compare the entries both ways leave behind.
// The last tests turn a session into file text and back, and check the wording that describes an
// ended session.
std::vector<sessionfile::Recorded> recorded(std::initializer_list<const char*> inputs) {
  std::vector<sessionfile::Recorded> all;
  for (const char* input : inputs) all.push_back({input, std::nullopt});
  return all;
}

// Outputs in transcript order, errors included, so two sessions compare equal only if each input
// gave the same text at the same place.
std::vector<std::string> outputsOf(const Transcript& transcript) {
  std::vector<std::string> outputs;
  for (const Entry& entry : transcript) outputs.push_back(entry.output);
  return outputs;
}

// Returns the last piece, whose done and complete tell how the replay finished. Ended alone
// doesn't mean success: a stopped replay ends too, with complete false.
Session::Piece replayToTheEnd(Session& session, std::size_t most = Session::pieceInputs) {
  Session::Piece piece;
  do {
    piece = session.replay(most);
  } while (!piece.ended);
  return piece;
}

TEST(SessionRun, TypedLinesRunAsTheLanguageSpellsThem) {
  Session session;
  ASSERT_NE(session.run("a = 2 \xC3\x97 3"), nullptr);  // "×"
  // a holds 6 and the root is 4, hence 10.
  const Entry* entry = session.run("\xE2\x88\x9A(16) + a");  // "√"
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->output, "10");
  EXPECT_EQ(session.run("b")->output, "near line 3: Variable \"b\" is undefined");
  EXPECT_EQ(session.transcript().size(), 3u);
}

TEST(SessionRun, QuitEndsATypedSessionButNotAReplay) {
  Session replayed;
  ASSERT_TRUE(replayed.beginReplay(recorded({"1", "o = Object()", "o.q = quit", "2"}), 0, {}));
  replayToTheEnd(replayed);
  EXPECT_FALSE(replayed.quitting());
  // The quit inside the assignment marks that entry as skipped, and the input after it still runs.
  EXPECT_TRUE(replayed.transcript()[2].skipped);
  EXPECT_EQ(replayed.transcript()[3].output, "2");

  Session typed;
  typed.run("quit");
  EXPECT_TRUE(typed.quitting());
  typed.restart();
  EXPECT_FALSE(typed.quitting());
}

TEST(SessionPreview, LeavesOutBlankAndVeryLongLines) {
  Session session;
  EXPECT_FALSE(session.preview(" \t"));
  EXPECT_EQ(session.preview("1 + 1")->shown(), "2");
  // One digit padded with blanks to exactly the limit; a single further blank puts it over.
  const std::string longest = "1" + std::string(Session::longestPreviewed - 1, ' ');
  EXPECT_TRUE(session.preview(longest));
  EXPECT_FALSE(session.preview(longest + " "));
  EXPECT_TRUE(session.transcript().empty());
}

TEST(SessionCompletion, OffersInByteOrderAndNoMoreThanAListShows) {
  Session session;
  std::string line;
  // Defined from n300 down to n1, so a sorted list can't just be the order of definition. In byte
  // order n1 comes first, then n10 and n100, ahead of n2.
  for (int i = 300; i > 0; --i) line += "n" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  session.run(line);
  const std::vector<std::string> names = session.completions("", "n");
  ASSERT_EQ(names.size(), Session::mostOffered);
  EXPECT_EQ(names.front(), "n1");
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

  std::string prefix;
  // The call also fills prefix with the part of the name already typed, here what follows the
  // blank.
  const std::vector<Offer> offers = session.offersBefore("2 + si", prefix);
  EXPECT_EQ(prefix, "si");
  ASSERT_EQ(offers.size(), 2u);
  EXPECT_EQ(offers[0].name, "sin");
  EXPECT_FALSE(offers[0].description.empty());
  EXPECT_TRUE(session.offersBefore("1.5", prefix).empty());
}

TEST(SessionReplay, GivesWhatTypingTheInputsGives) {
  // Includes an input that fails, since its message, line number and all, must come out the same
  // from a replay.
  const auto inputs = recorded({"a = 3", "b = a ^ 2", "oops", "o = Object()", "o.c = b / 2", "o.c"});
  Session typed;
  for (const auto& input : inputs) typed.run(input.input);
  Session replayed;
  ASSERT_TRUE(replayed.beginReplay(inputs, 0, {}));
  const Session::Piece last = replayToTheEnd(replayed, 2);
  EXPECT_TRUE(last.complete);
  // done counts from the start of the list, so it is 6 here although no piece runs more than 2
  // inputs.
  EXPECT_EQ(last.done, inputs.size());
  EXPECT_EQ(outputsOf(replayed.transcript()), outputsOf(typed.transcript()));
  EXPECT_TRUE(replayed.idle());
}

TEST(SessionReplay, RunsInPiecesAndGoesOnFromWhereItWasStopped) {
  std::vector<sessionfile::Recorded> inputs;
  for (int i = 0; i < 10; ++i) inputs.push_back({"x = " + std::to_string(i), std::nullopt});
  Session session;
  ASSERT_TRUE(session.beginReplay(inputs, 0, {Session::Source::Kind::Log, "old"}));
  Session::Piece piece = session.replay(4);
  EXPECT_EQ(piece.first, 0u);
  EXPECT_EQ(piece.done, 4u);
  EXPECT_FALSE(piece.ended);
  ASSERT_NE(session.replaying(), nullptr);
  EXPECT_EQ(session.replaying()->id, "old");
  // Stopping takes effect at the next call of replay: until then the state is Stopping, and that
  // call ends the replay without running an input, so done stays at 4.
  session.stop();
  EXPECT_EQ(session.state(), Session::State::Stopping);
  piece = session.replay(4);
  EXPECT_TRUE(piece.ended);
  EXPECT_FALSE(piece.complete);
  EXPECT_EQ(piece.done, 4u);
  EXPECT_EQ(session.transcript().size(), 4u);
  EXPECT_TRUE(session.idle());

  // The whole list is passed again with the place to start from: index 4 is \"x = 4\", and the six
  // inputs left bring the transcript to 10 entries.
  ASSERT_TRUE(session.beginReplay(inputs, piece.done, {Session::Source::Kind::Log, "old"}));
  piece = replayToTheEnd(session);
  EXPECT_TRUE(piece.complete);
  EXPECT_EQ(session.transcript().size(), 10u);
  EXPECT_EQ(session.run("x")->output, "9");
}

// While a replay runs nothing may take its place or slip between its
// inputs: a typed line, another file, a fresh session.
TEST(SessionReplay, NothingElseRunsUntilItHasEnded) {
  Session session;
  session.run("kept = 1");
  ASSERT_TRUE(session.beginReplay(recorded({"a = 1", "b = 2", "c = 3"}), 0, {}));
  session.replay(1);
  EXPECT_EQ(session.run("typed = 1"), nullptr);
  EXPECT_FALSE(session.beginReplay(recorded({"other = 1"}), 0, {}));
  EXPECT_EQ(session.restart(), nullptr);
  const Session::Piece last = replayToTheEnd(session);
  EXPECT_TRUE(last.complete);
  // The first 1 is from the line typed before the replay; the refused line and list left no
  // entries.
  EXPECT_EQ(outputsOf(session.transcript()), (std::vector<std::string>{"1", "1", "2", "3"}));
  EXPECT_EQ(session.run("typed")->output, "near line 5: Variable \"typed\" is undefined");
}

// The fault that lost a continued session: asking for a piece when no
// replay runs (it was cut short) never reports a replay completed.
TEST(SessionReplay, NoneRunningIsNeverComplete) {
  Session session;
  const Session::Piece piece = session.replay();
  EXPECT_TRUE(piece.ended);
  EXPECT_FALSE(piece.complete);
  // An empty list is still a replay once begun, so its first piece is complete, unlike the call
  // above with none begun.
  ASSERT_TRUE(session.beginReplay({}, 0, {}));
  EXPECT_TRUE(session.replay().complete);
}

TEST(SessionRestart, StartsAfreshAndHandsBackTheOldEngine) {
  Session session;
  session.run("a = 5");
  session.setPlot({});
  const auto old = session.restart();
  ASSERT_NE(old, nullptr);
  // The old engine still holds its variables after the session has let go of it.
  EXPECT_NE(old->find("a"), nullptr);
  EXPECT_TRUE(session.transcript().empty());
  EXPECT_FALSE(session.plot());
  // Line numbers start again at 1 along with the transcript.
  EXPECT_EQ(session.run("a")->output, "near line 1: Variable \"a\" is undefined");
  EXPECT_TRUE(session.isBuiltIn("sin"));
  EXPECT_FALSE(session.isBuiltIn("a"));
}

// A file keeps what was typed wherever the console's text of it lost
// something, and the language's spelling of typed symbols elsewhere.
TEST(SessionFile, KeepsWhatWasTyped) {
  Session session;
  // The literal is split because a hex escape takes in all hex digits that follow, and would
  // swallow the 16.
  session.run("\xE2\x88\x9A" "16");      // "√16": "?16" on the console
  session.run("2 \xC3\x97 3");            // "2 × 3": "2 * 3"
  session.run("caf\xC3\xA9 = 1");         // Latin-1 keeps it
  EXPECT_EQ(session.transcript()[0].input, "?16");
  const std::vector<sessionfile::Recorded> read = sessionfile::parse(session.fileText());
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].input, "\xE2\x88\x9A" "16");
  EXPECT_EQ(read[1].input, "2 * 3");
  EXPECT_EQ(read[2].input, "caf\xC3\xA9 = 1");
  // Read again, it is kept as it was read.
  Session again;
  ASSERT_TRUE(again.beginReplay(read, 0, {}));
  replayToTheEnd(again);
  EXPECT_EQ(again.fileText(), session.fileText());
  EXPECT_EQ(sessionfile::summarize(session.fileText()).first, "\xE2\x88\x9A" "16");
}

TEST(SessionFile, HoldsTheEntriesAndThePlot) {
  Session session;
  session.run("1 + 1");
  EXPECT_EQ(sessionfile::parse(session.fileText()).size(), 1u);
  EXPECT_TRUE(session.setPlot({"t", "0", "1", {{"t ^ 2", "#ff0000"}}}));
  // Setting an equal plot again reports no change.
  EXPECT_FALSE(session.setPlot({"t", "0", "1", {{"t ^ 2", "#ff0000"}}}));
  EXPECT_EQ(sessionfile::plotIn(session.fileText()), session.plot());
}

TEST(EndedSession, IsDescribedByWhenItEndedAndWhatItHolds) {
  const LocalTime now{2026, 3, 1, 10, 0};
  EXPECT_EQ(whenText({2026, 3, 1, 9, 5}, now, "01/03/2026"), "today, 09:05");
  // Days are told apart by the calendar, not by hours passed: about ten hours earlier is
  // yesterday, here across the end of a month.
  EXPECT_EQ(whenText({2026, 2, 28, 23, 59}, now, "28/02/2026"), "yesterday, 23:59");
  EXPECT_EQ(whenText({2025, 3, 1, 9, 5}, now, "01/03/2025"), "01/03/2025, 09:05");
  // The date text passed in goes unused for today and yesterday, so the x doesn't show.
  EXPECT_EQ(whenText({2024, 12, 31, 18, 2}, {2025, 1, 1, 8, 0}, "x"), "yesterday, 18:02");

  EXPECT_EQ(describeEnded("today, 09:05", {1, "a = 3", "a = 3"}, ","), "today, 09:05 \u2014 1 input: a = 3");
  // With more than one input the first and last are quoted around an ellipsis, and the count is
  // grouped.
  EXPECT_EQ(describeEnded("today, 09:05", {1234, "a = 3", "o.c"}, ","),
            "today, 09:05 \u2014 1,234 inputs: a = 3 \u2026 o.c");
  EXPECT_EQ(groupedCount(1234567, "."), "1.234.567");
  EXPECT_EQ(groupedCount(123, ","), "123");
  EXPECT_EQ(groupedCount(100000, ""), "100000");
  // Cut by characters, not bytes.
  EXPECT_EQ(quotedInput(std::string(24, 'x')), std::string(24, 'x'));
  // Up to 24 characters stay whole; 25 become 23 and an ellipsis, which makes 24 again.
  EXPECT_EQ(quotedInput(std::string(25, 'x')), std::string(23, 'x') + "\u2026");
  std::string roots;
  // Each root sign is three bytes, so a cut by bytes would keep fewer signs or split one.
  for (int i = 0; i < 30; ++i) roots += "\xE2\x88\x9A";
  std::string cut;
  for (int i = 0; i < 23; ++i) cut += "\xE2\x88\x9A";
  EXPECT_EQ(quotedInput(roots), cut + "\u2026");
}

}  // namespace
}  // namespace frontend
