// SPDX-License-Identifier: MIT
#include "script/scanner/encoding.h"

#include "script/scanner/symbols.h"

namespace script {
namespace {

constexpr char replacement = '?';

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool isAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string utf8ToLatin1(std::string_view utf8) {
  if (isAscii(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    // Length and the allowed range of the second byte (which rules out
    // overlong forms, surrogates and code points above U+10FFFF).
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    if (length == 0) {
      out += replacement;
      ++i;
      continue;
    }
    char32_t code = lead & (0xFF >> (length + 1));
    std::size_t taken = 1;
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      if (i + taken >= utf8.size()) {
        valid = false;
        break;
      }
      const auto byte = static_cast<unsigned char>(utf8[i + taken]);
      const bool inRange = k == 1 ? (byte >= low && byte <= high) : isContinuation(byte);
      if (!inRange) {
        valid = false;
        break;
      }
      code = (code << 6) | (byte & 0x3F);
      ++taken;
    }
    // An invalid sequence is replaced as a whole: its maximal valid prefix
    // becomes one replacement character.
    out += valid && code <= 0xFF ? static_cast<char>(code) : replacement;
    if (valid && code > 0xFFFF) out += replacement;
    i += taken;
  }
  return out;
}

std::string toSource(std::string_view utf8) { return utf8ToLatin1(rewriteSymbols(utf8)); }

std::string latin1ToUtf8(std::string_view latin1) {
  if (isAscii(latin1)) return std::string(latin1);
  std::string out;
  out.reserve(latin1.size());
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

}  // namespace script
