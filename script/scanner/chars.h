// SPDX-License-Identifier: MIT
// ASCII character classes of the script language. Bytes 0x80 to 0xFF (negative
// as signed chars) belong to no class, whatever the user's locale says.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace script {

constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool isWordStart(char c) { return isLetter(c) || c == '_'; }

// Word parts are tested for every character of every word, so by table.
inline constexpr std::array<bool, 256> wordParts = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    table[static_cast<std::size_t>(c)] = isWordStart(ch) || isDigit(ch);
  }
  return table;
}();
constexpr bool isWordPart(char c) { return wordParts[static_cast<unsigned char>(c)]; }

// Whether two short texts (words, names) are equal, compared inline.
constexpr bool sameText(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace script
