// SPDX-License-Identifier: MIT
#include "script/scanner/symbols.h"
#include "script/scanner/encoding.h"

#include <gtest/gtest.h>

#include <string>


namespace script {
namespace {

struct SymbolRow {
  std::string typed;
  std::string rewritten;
};
// Shows the row's bytes escaped, since some rows are not valid UTF-8.
void PrintTo(const SymbolRow& row, std::ostream* out) { *out << ::testing::PrintToString(row.typed); }

class SymbolRewrite : public ::testing::TestWithParam<SymbolRow> {};

TEST_P(SymbolRewrite, GivesTheLanguagesSpelling) { EXPECT_EQ(rewriteSymbols(GetParam().typed), GetParam().rewritten); }

// Literals are split, as in "\x97" "3", because a hex escape takes in every hex digit that follows
// it. A symbol that becomes a word gets a blank only where it would touch a letter, digit,
// underscore or another such word: "2π" gives "2 pi", but "π*2" gives "pi*2". A stray lead byte is
// kept and does not hide the symbol after it, so C3 C3 97 gives C3 and "*".
INSTANTIATE_TEST_SUITE_P(
    Table, SymbolRewrite,
    ::testing::Values(SymbolRow{"2\xC3\x97" "3", "2*3"}, SymbolRow{"2\xC2\xB7" "3", "2*3"},
                      SymbolRow{"2\xE2\x8B\x85" "3", "2*3"}, SymbolRow{"8\xC3\xB7" "2", "8/2"},
                      SymbolRow{"8\xE2\x88\x95" "2", "8/2"}, SymbolRow{"5\xE2\x88\x92" "2", "5-2"},
                      SymbolRow{"5\xE2\x80\x93" "2", "5-2"}, SymbolRow{"\xCF\x80*2", "pi*2"},
                      SymbolRow{"\xE2\x88\x9A(2)", "sqrt(2)"},
                      // At both ends, several in one text.
                      SymbolRow{"\xE2\x88\x92\xCF\x80\xC3\x97\xE2\x88\x9A(4)\xC3\xB7\xCF\x80",
                                "-pi*sqrt(4)/pi"},
                      // A square root sign not followed by "(" stays.
                      SymbolRow{"\xE2\x88\x9A" "2", "\xE2\x88\x9A" "2"}, SymbolRow{"\xE2\x88\x9A", "\xE2\x88\x9A"},
                      SymbolRow{"\xE2\x88\x9A (2)", "\xE2\x88\x9A (2)"},
                      // Other letters and invalid UTF-8 stay as they are.
                      SymbolRow{"\xC3\xA9 = 1", "\xC3\xA9 = 1"}, SymbolRow{"\xCF" "x", "\xCF" "x"},
                      SymbolRow{"\xE2\x88", "\xE2\x88"}, SymbolRow{"\x97\xC3", "\x97\xC3"},
                      SymbolRow{"\xC3\xC3\x97", "\xC3*"}, SymbolRow{"", ""}, SymbolRow{"1+2", "1+2"},
                      // Spaces from web pages are blanks.
                      SymbolRow{"12\xC2\xA0\xC3\x97\xC2\xA0" "3", "12 * 3"},
                      SymbolRow{"1\xE2\x80\x87" "000\xE2\x80\x89+\xE2\x80\xAF" "2", "1 000 + 2"},
                      // A symbol spelled as a word never merges into a name or numeral.
                      SymbolRow{"r\xCF\x80 = 1", "r pi = 1"}, SymbolRow{"2\xCF\x80", "2 pi"},
                      SymbolRow{"\xCF\x80r", "pi r"}, SymbolRow{"\xCF\x80\xCF\x80", "pi pi"},
                      SymbolRow{"x\xE2\x88\x9A(4)", "x sqrt(4)"},
                      SymbolRow{"\xCF\x80\xE2\x88\x9A(4)", "pi sqrt(4)"},
                      SymbolRow{"(\xCF\x80)*_\xE2\x88\x9A(2)", "(pi)*_ sqrt(2)"},
                      SymbolRow{"2*\xCF\x80+\xE2\x88\x9A(2)", "2*pi+sqrt(2)"}));

TEST(Encoding, Utf8ToLatin1AsTheWindowConverts) {
  EXPECT_EQ(utf8ToLatin1("abc"), "abc");
  EXPECT_EQ(utf8ToLatin1("\xc3\xa9"), "\xe9");        // é
  EXPECT_EQ(utf8ToLatin1("\xcf\x80"), "?");           // π
  EXPECT_EQ(utf8ToLatin1("\xe2\x82\xac!"), "?!");     // €
  EXPECT_EQ(utf8ToLatin1("\xf0\x9f\x98\x80"), "??");  // an emoji: two UTF-16 units
  EXPECT_EQ(utf8ToLatin1("\xff" "a"), "?a");           // invalid byte
  // A sequence cut short after a valid start counts as one error, so E2 82 gives one "?". In the
  // next two rows no byte validly continues the one before it, so each byte gives its own: two for
  // C0 AF, three for ED A0 80.
  EXPECT_EQ(utf8ToLatin1("\xe2\x82" "a"), "?a");       // truncated sequence
  EXPECT_EQ(utf8ToLatin1("\xc0\xaf"), "??");          // overlong form
  EXPECT_EQ(utf8ToLatin1("\xed\xa0\x80"), "???");     // surrogate
  EXPECT_EQ(latin1ToUtf8("\xe9<"), "\xc3\xa9<");
  // Every Latin-1 byte must survive the round trip, including zero, which is why the string is
  // built from a count and a character. Bytes from 128 up take two bytes in between, as E9 becomes
  // C3 A9.
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(utf8ToLatin1(latin1ToUtf8(one)), one) << byte;
  }
}

TEST(Encoding, ToSourceSpellsSymbolsThenTakesLatin1) {
  // The order matters: π has no Latin-1 code, so converting first would turn it into "?" before it
  // could be spelled "pi". é is no symbol and just becomes E9.
  EXPECT_EQ(toSource("2\xC3\x97\xCF\x80 \xC3\xA9"), "2*pi \xe9");
  EXPECT_EQ(toSource("\xE2\x88\x9A(4) \xE2\x82\xAC"), "sqrt(4) ?");
}

}  // namespace
}  // namespace script
