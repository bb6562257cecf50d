// SPDX-License-Identifier: MIT
#include "script/scanner/symbols.h"

#include <array>

#include "script/scanner/chars.h"

namespace script {
namespace {

struct Symbol {
  std::string_view utf8;
  std::string_view spelling;
};

constexpr std::array<Symbol, 12> symbols{{
    {"\xC3\x97", "*"},      // U+00D7 multiplication sign
    {"\xC2\xB7", "*"},      // U+00B7 middle dot
    {"\xE2\x8B\x85", "*"},  // U+22C5 dot operator
    {"\xC3\xB7", "/"},      // U+00F7 division sign
    {"\xE2\x88\x95", "/"},  // U+2215 division slash
    {"\xE2\x88\x92", "-"},  // U+2212 minus sign
    {"\xE2\x80\x93", "-"},  // U+2013 en dash
    {"\xC2\xA0", " "},      // U+00A0 no-break space
    {"\xE2\x80\x87", " "},  // U+2007 figure space
    {"\xE2\x80\x89", " "},  // U+2009 thin space
    {"\xE2\x80\xAF", " "},  // U+202F narrow no-break space
    {"\xCF\x80", "pi"},     // U+03C0 Greek small letter pi
}};

constexpr std::string_view pi = "\xCF\x80";
constexpr std::string_view squareRoot = "\xE2\x88\x9A";  // U+221A

// A symbol that becomes a word ("pi", "sqrt") must stay a word of its own:
// "rπ" is not the name "rpi", and "2π" is not "2pi". A blank between it and
// a neighbouring letter or digit lets the language report the input as it
// would "r pi".
void separateFromWord(std::string& out) {
  if (!out.empty() && isWordPart(out.back())) out += ' ';
}

}  // namespace

std::string rewriteSymbols(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    // Every symbol starts with a byte of 0xC2 or above; plain ASCII goes
    // straight through.
    if (static_cast<unsigned char>(utf8[at]) < 0xC2) {
      out += utf8[at++];
      continue;
    }
    const std::string_view rest = utf8.substr(at);
    bool replaced = false;
    for (const Symbol& symbol : symbols) {
      if (rest.starts_with(symbol.utf8)) {
        if (symbol.utf8 == pi) separateFromWord(out);
        out += symbol.spelling;
        at += symbol.utf8.size();
        if (symbol.utf8 == pi && at < utf8.size() && isWordPart(utf8[at])) out += ' ';
        replaced = true;
        break;
      }
    }
    if (!replaced && rest.starts_with(squareRoot) && rest.substr(squareRoot.size()).starts_with('(')) {
      separateFromWord(out);
      out += "sqrt";
      at += squareRoot.size();
      replaced = true;
    }
    if (!replaced) out += utf8[at++];
  }
  return out;
}

}  // namespace script
