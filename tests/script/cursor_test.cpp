// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "script/interpreter/interpreter.h"

namespace script {
namespace {

// Tests how the evaluator moves over tokens: advance, record, replay, match and discard. The
// helper start hands a text to the scanner and fetches the first token, so current is filled
// before a test goes on. After startReplay, advance hands out the recorded tokens first and then
// returns to the scanner. TokenHandle::freshAlive serves as the leak check: it shows how many
// token copies are still held.
class Cursor : public ::testing::Test {
 protected:
  void start(const std::string& text) {
    interpreter.scanner().setSource(text);
    cursor.advance();
  }
  Interpreter interpreter;
  // Refers into interpreter, so it must stay declared after it: members are initialised in order
  // of declaration.
  Evaluator& cursor = interpreter.evaluator();
};

TEST_F(Cursor, ReplayHandsOutTheRecordedTokensInOrder) {
  start("a.b = 1\n");
  for (int i = 0; i < 3; ++i) {
    cursor.record(cursor.current);
    cursor.advance();
  }
  cursor.record(cursor.current);  // "=", where the look-ahead stopped
  cursor.startReplay();
  cursor.advance();
  EXPECT_EQ(cursor.current.lexeme(), "a");
  cursor.advance();
  EXPECT_TRUE(cursor.current.is('.'));
  cursor.advance();
  EXPECT_EQ(cursor.current.lexeme(), "b");
  EXPECT_TRUE(cursor.replaying);
  cursor.advance();
  EXPECT_TRUE(cursor.current.is('='));
  // The flag drops as the last of the four recorded tokens is handed out, not at the following
  // advance.
  EXPECT_FALSE(cursor.replaying);
  cursor.advance();
  EXPECT_TRUE(cursor.current.is(TokenTag::Number));
}

TEST_F(Cursor, ReplayWithNothingRecordedReadsTheScanner) {
  start("1 2\n");
  cursor.startReplay();
  cursor.advance();
  EXPECT_EQ(cursor.current.numberValue(), 2);
  EXPECT_FALSE(cursor.replaying);
}

TEST_F(Cursor, RecordedNumberCopyKeepsItsValue) {
  start("42 +\n");
  cursor.record(cursor.current);
  cursor.advance();
  cursor.record(cursor.current);
  // Two recorded copies and current make 3. Once both copies are replayed, only the one in current
  // is left.
  EXPECT_EQ(TokenHandle::freshAlive(), 3);
  cursor.startReplay();
  cursor.advance();
  EXPECT_EQ(cursor.current.numberValue(), 42);
  cursor.advance();
  EXPECT_TRUE(cursor.current.is('+'));
  EXPECT_EQ(TokenHandle::freshAlive(), 1);
}

TEST_F(Cursor, MatchReportsTheMissingCharacterAndDoesNotMove) {
  start("]\n");
  try {
    cursor.match(')');
    FAIL() << "no error";
  } catch (const ScriptError& error) {
    EXPECT_STREQ(error.what(), "Syntax error, Missing \")\"");
  }
  EXPECT_TRUE(cursor.current.is(']'));
}

TEST_F(Cursor, FailedFetchLeavesCurrentEmpty) {
  start("( 1.2.3 )\n");
  EXPECT_EQ(TokenHandle::freshAlive(), 1);
  EXPECT_THROW(cursor.advance(), ScriptError);
  // The old token is let go before the fetch, so the throw leaves nothing behind. The scanner is
  // already past 1.2.3, and the next advance finds ")".
  EXPECT_FALSE(cursor.current);
  EXPECT_EQ(TokenHandle::freshAlive(), 0);
  cursor.advance();
  EXPECT_TRUE(cursor.current.is(')'));
}

TEST_F(Cursor, DiscardReleasesOnlyFreshCopies) {
  start("b(\n");
  cursor.record(cursor.current);
  cursor.advance();
  cursor.record(cursor.current);
  EXPECT_EQ(TokenHandle::freshAlive(), 2);
  cursor.discardRecorded();
  EXPECT_EQ(TokenHandle::freshAlive(), 1);
  EXPECT_TRUE(cursor.current.is('('));
  EXPECT_FALSE(cursor.hasRecorded());
}

TEST_F(Cursor, WordTokensSurviveBeingPassed) {
  start("while == x\n");
  // The address is kept to show that the same word in a second text yields the same token object.
  const Token* whileWord = cursor.current.get();
  cursor.advance();
  cursor.advance();
  cursor.advance();
  start("while\n");
  EXPECT_EQ(cursor.current.get(), whileWord);
  EXPECT_EQ(cursor.current.lexeme(), "while");
}

}  // namespace
}  // namespace script
