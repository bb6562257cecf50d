// SPDX-License-Identifier: MIT
#include "script/scanner/symbols.h"

#include <array>

namespace script {
namespace {

struct Symbol {
  std::string_view utf8;
  std::string_view spelling;
};

constexpr std::array<Symbol, 8> symbols{{
    {"\xC3\x97", "*"},      // U+00D7 multiplication sign
    {"\xC2\xB7", "*"},      // U+00B7 middle dot
    {"\xE2\x8B\x85", "*"},  // U+22C5 dot operator
    {"\xC3\xB7", "/"},      // U+00F7 division sign
    {"\xE2\x88\x95", "/"},  // U+2215 division slash
    {"\xE2\x88\x92", "-"},  // U+2212 minus sign
    {"\xE2\x80\x93", "-"},  // U+2013 en dash
    {"\xCF\x80", "pi"},     // U+03C0 Greek small letter pi
}};

constexpr std::string_view squareRoot = "\xE2\x88\x9A";  // U+221A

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
        out += symbol.spelling;
        at += symbol.utf8.size();
        replaced = true;
        break;
      }
    }
    if (!replaced && rest.starts_with(squareRoot) && rest.substr(squareRoot.size()).starts_with('(')) {
      out += "sqrt";
      at += squareRoot.size();
      replaced = true;
    }
    if (!replaced) out += utf8[at++];
  }
  return out;
}

}  // namespace script
