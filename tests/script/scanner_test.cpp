// SPDX-License-Identifier: MIT
#include "script/scanner/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "script/runtime/errors.h"

namespace script {
namespace {

// Describes a token as "id:name", "word:while/265", "num:2000" or its tag.
std::string describe(const TokenHandle& token) {
  // Default stream formatting keeps six significant digits and drops a trailing ".0", so 2e3 reads
  // "num:2000" and 1.e5 "num:100000". ScannerNumbers compares the exact values.
  if (token.is(TokenTag::Number)) {
    std::ostringstream out;
    out << "num:" << token.numberValue();
    return out.str();
  }
  if (token.is(TokenTag::Identifier)) return "id:" + token.lexeme();
  // Tags from 256 up lie beyond any character, so these words and two-character operators show
  // their lexeme too. Below that the tag is the character's own code: "=" gives "61".
  if (token->tag >= 256) return token.lexeme() + "/" + std::to_string(token->tag);
  return std::to_string(token->tag);
}

// Scans the whole text; the last entry is "END" or the error text.
std::vector<std::string> scanAll(Scanner& scanner, const std::string& text) {
  scanner.setSource(text);
  std::vector<std::string> out;
  // Only an exception ends the loop: EndOfInput when the text runs out, or ScriptError, whose text
  // becomes the last entry.
  for (;;) {
    try {
      // The handle is a temporary, so each token is released before the next is scanned. The count
      // of zero checked in ScansTheTextIntoTheseTokens relies on this.
      out.push_back(describe(scanner.scan()));
    } catch (const EndOfInput&) {
      out.push_back("END");
      return out;
    } catch (const ScriptError& error) {
      out.push_back(error.what());
      return out;
    }
  }
}

struct ScanCase {
  std::string text;
  std::vector<std::string> tokens;
};
// googletest calls this to show a row. PrintToString escapes newlines and bytes such as \x80,
// keeping the row readable.
void PrintTo(const ScanCase& row, std::ostream* out) { *out << ::testing::PrintToString(row.text); }

class ScannerTokens : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScannerTokens, ScansTheTextIntoTheseTokens) {
  Scanner scanner;
  EXPECT_EQ(scanAll(scanner, GetParam().text), GetParam().tokens);
  // A token begun but dropped at the end of input must be released as well.
  EXPECT_EQ(TokenHandle::freshAlive(), 0);
}

// Most texts end in a newline because a name, numeral or "<" is complete only once the character
// after it is read. The longest operator wins, so "===" is "==" then "=". A point may end a
// numeral but not begin one: ".5" gives 46 and then 5. A second "e" ends the numeral, so "2e3e" is
// 2000 and the name e. Tab, carriage return and blank are skipped, while \v and \f come out as
// tokens 11 and 12. Bytes \x80 and \xff are expected as signed characters, -128 and -1.
INSTANTIATE_TEST_SUITE_P(
    Table, ScannerTokens,
    ::testing::Values(
        ScanCase{"x = 3 * y1_z\n", {"id:x", "61", "num:3", "42", "id:y1_z", "10", "END"}},
        ScanCase{"a<=b\n", {"id:a", "<=/267", "id:b", "10", "END"}},
        ScanCase{"a< =b\n", {"id:a", "60", "61", "id:b", "10", "END"}},
        ScanCase{"&& || == != >=\n", {"&&/256", "||/271", "==/261", "!=/269", ">=/263", "10", "END"}},
        ScanCase{"===\n", {"==/261", "61", "10", "END"}},
        ScanCase{"! =\n", {"33", "61", "10", "END"}},
        ScanCase{"&|\n", {"38", "124", "10", "END"}},
        ScanCase{"12abc 1_\n", {"num:12", "id:abc", "num:1", "id:_", "10", "END"}},
        ScanCase{"2e3 2e3e\n", {"num:2000", "num:2000", "id:e", "10", "END"}},
        ScanCase{"1. 1.e5 .5\n", {"num:1", "num:100000", "46", "num:5", "10", "END"}},
        ScanCase{"1e-400 0.000001E+2\n", {"num:0", "num:0.0001", "10", "END"}},
        ScanCase{"if else while do break true false\n",
                 {"if/265", "else/260", "while/275", "do/259", "break/258", "true/274", "false/262", "10",
                  "END"}},
        ScanCase{"Bool Char int Float If float\n",
                 {"Bool/257", "Char/257", "int/257", "Float/257", "id:If", "id:float", "10", "END"}},
        ScanCase{"\t\r a\v\f\n", {"id:a", "11", "12", "10", "END"}},
        ScanCase{"\x80\xff\n", {"-128", "-1", "10", "END"}},
        // End of input inside a token drops the token.
        ScanCase{"abc", {"END"}},
        ScanCase{"12", {"END"}},
        ScanCase{"<", {"END"}}));

struct NumeralCase {
  std::string numeral;
  double expected;  // NaN: "Bad number"
};
void PrintTo(const NumeralCase& row, std::ostream* out) { *out << row.numeral; }

class ScannerNumbers : public ::testing::TestWithParam<NumeralCase> {};

TEST_P(ScannerNumbers, ConvertsOrRejectsTheNumeral) {
  const auto& [numeral, expected] = GetParam();
  Scanner scanner;
  // The newline gives the scanner a character that ends the numeral; without it the input would
  // run out inside the token.
  scanner.setSource(numeral + "\n");
  // NaN compares unequal even to itself, so the marker has to be found with isnan.
  if (std::isnan(expected)) {
    // The inner handler checks the message and throws again, because EXPECT_THROW must still see
    // the ScriptError leave the block.
    EXPECT_THROW(
        {
          try {
            scanner.scan();
          } catch (const ScriptError& error) {
            EXPECT_STREQ(error.what(), "Bad number");
            throw;
          }
        },
        ScriptError);
    // The numeral's characters are read; peek holds the first one after it.
    EXPECT_EQ(scanner.peek, '\n');
  } else {
    TokenHandle token = scanner.scan();
    ASSERT_TRUE(token.is(TokenTag::Number));
    // The comparison is exact: the scanner must arrive at the very double the compiler makes of
    // the same literal.
    EXPECT_EQ(token.numberValue(), expected);
  }
}

constexpr double bad = std::numeric_limits<double>::quiet_NaN();

// Too small is accepted and too large is not: 1e-400 becomes 0, while 1.8e308, just above the
// largest double, is a bad number. An exponent needs at least one digit, and no point may follow
// it.
INSTANTIATE_TEST_SUITE_P(Table, ScannerNumbers,
                         ::testing::Values(NumeralCase{"0", 0.0},
                                           NumeralCase{"0.1", 0.1},
                                           NumeralCase{"1.", 1.0},
                                           NumeralCase{"1.e5", 1e5},
                                           NumeralCase{"2E-3", 2e-3},
                                           NumeralCase{"1e-400", 0.0},
                                           NumeralCase{"0.0000000001e-320", 0.0},
                                           NumeralCase{"4.9e-324", 4.9e-324},
                                           NumeralCase{"1.7976931348623157e308", 1.7976931348623157e308},
                                           NumeralCase{"1..2", bad},
                                           NumeralCase{"1.2.3", bad},
                                           NumeralCase{"1e5.5", bad},
                                           NumeralCase{"2e", bad},
                                           NumeralCase{"1e+", bad},
                                           NumeralCase{"1e999", bad},
                                           NumeralCase{"1e99999999999999999999", bad},
                                           NumeralCase{"1.8e308", bad}));

TEST(ScannerState, WordTokensAreInternedAndOutliveRuns) {
  Scanner scanner;
  scanner.setSource("x x\n");
  // Both handles live to the end of the test, so an equal address later means the same token and
  // not a new one in reused memory.
  TokenHandle first = scanner.scan();
  TokenHandle second = scanner.scan();
  EXPECT_EQ(first.get(), second.get());
  // Takes the newline waiting in peek, which would otherwise come out as the first token of the
  // next source.
  scanner.scan();
  scanner.setSource("while x true int\n");
  // Only the address is kept, as the handle is gone at once. The last check passes if the scanner
  // still gives that token for a later source.
  const Token* whileWord = scanner.scan().get();
  EXPECT_EQ(scanner.scan().get(), first.get());
  EXPECT_EQ(scanner.scan().get(), &sharedTokens().trueWord);
  TokenHandle intType = scanner.scan();
  EXPECT_EQ(intType.get(), &sharedTokens().intType);
  EXPECT_EQ(static_cast<const TypeToken&>(*intType).width, 4);
  EXPECT_TRUE(scanner.scan().is('\n'));
  scanner.setSource("while\n");
  EXPECT_EQ(scanner.scan().get(), whileWord);
}

TEST(ScannerState, NumbersAreFreshAndReleasedOnce) {
  Scanner scanner;
  scanner.setSource("1 1 (\n");
  {
    TokenHandle one = scanner.scan();
    TokenHandle other = scanner.scan();
    TokenHandle paren = scanner.scan();
    // Equal numerals still give separate objects, unlike the two x tokens above.
    EXPECT_NE(one.get(), other.get());
    EXPECT_TRUE(isFresh(*one));
    EXPECT_TRUE(isFresh(*paren));
    EXPECT_FALSE(isFresh(sharedTokens().andAnd));
    EXPECT_EQ(TokenHandle::freshAlive(), 3);
    // Copying a fresh token makes another object, which raises the count from 3 to 4.
    TokenHandle copy = paren.copy();
    EXPECT_NE(copy.get(), paren.get());
    EXPECT_EQ(TokenHandle::freshAlive(), 4);
  }
  // The end of the block releases all four. A leak would leave the count above zero, a double
  // release below it.
  EXPECT_EQ(TokenHandle::freshAlive(), 0);
}

TEST(ScannerState, LineCountsNewlineTokensOverAllRuns) {
  Scanner scanner;
  for (int run = 0; run < 3; ++run) {
    scanner.setSource("a + 1\n");
    while (!scanner.scan().is('\n')) {
    }
  }
  // The count starts at 1 and setSource does not reset it, so three newline tokens give 4.
  EXPECT_EQ(scanner.line, 4);
  EXPECT_THROW(scanner.scan(), EndOfInput);
}

TEST(ScannerState, BadNumberAtLineEndLeavesItsNewlineWaiting) {
  Scanner scanner;
  scanner.setSource("1.2.3\n");
  // The whole numeral is read before the error, which leaves the newline in peek and nothing in
  // the source.
  EXPECT_THROW(scanner.scan(), ScriptError);
  EXPECT_TRUE(scanner.sourceEmpty());
  scanner.setSource("7\n");
  // setSource keeps the character in peek, so the old newline is scanned before the 7 and moves
  // the line from 1 to 2.
  EXPECT_TRUE(scanner.scan().is('\n'));
  EXPECT_EQ(scanner.line, 2);
  EXPECT_TRUE(scanner.scan().is(TokenTag::Number));
}

TEST(ScannerState, SourceIsTheUnreadRest) {
  Scanner scanner;
  scanner.setSource("ab+c\n");
  scanner.scan();
  // Seeing the end of "ab" took reading "+", which now sits in peek and no longer belongs to the
  // source.
  EXPECT_EQ(scanner.source(), "c\n");
  EXPECT_EQ(scanner.peek, '+');
}

TEST(ScannerState, WordTableHoldsTheReservedWordsAtStart) {
  Scanner scanner;
  std::vector<std::string> lexemes;
  for (const auto& [lexeme, token] : scanner.words) lexemes.push_back(lexeme);
  // Sorting frees the comparison from the table's own order; capitals come before small letters.
  std::sort(lexemes.begin(), lexemes.end());
  EXPECT_EQ(lexemes, (std::vector<std::string>{"Bool", "Char", "Float", "break", "do", "else", "false",
                                               "if", "int", "true", "while"}));
}

}  // namespace
}  // namespace script
