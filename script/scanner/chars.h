// SPDX-License-Identifier: MIT
// ASCII character classes of the script language. Bytes 0x80 to 0xFF (negative
// as signed chars) belong to no class, whatever the user's locale says.
#pragma once

namespace script {

constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool isWordStart(char c) { return isLetter(c) || c == '_'; }
constexpr bool isWordPart(char c) { return isWordStart(c) || isDigit(c); }

}  // namespace script
