// SPDX-License-Identifier: MIT
#include "script/scanner/encoding.h"

#include "script/scanner/symbols.h"

namespace script {
namespace {

// Converts text between UTF-8 and Latin-1. Decoding rests on readUtf8: isUtf8 and utf8ToLatin1
// call it on the text that is left and drop the length it reports, which is at least 1 even for a
// bad sequence, so their loops always advance. Both converters return pure ASCII as a plain copy,
// since its bytes are the same in either encoding.
constexpr char replacement = '?';

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool isAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

Utf8Sequence readUtf8(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  if (lead < 0x80) return {lead, 1, true};
  // Length and the allowed range of the second byte (which rules out
  // overlong forms, surrogates and code points above U+10FFFF).
  std::size_t length = 0;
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
  if (length == 0) return {0, 1, false};
  // Keeps the payload bits of the lead: for C3 97 the mask is 0x1F, giving 3, and the loop makes
  // (3 << 6) | 0x17 = 0xD7.
  char32_t code = lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    if (k >= text.size()) return {0, k, false};
    const auto byte = static_cast<unsigned char>(text[k]);
    const bool inRange = k == 1 ? (byte >= low && byte <= high) : isContinuation(byte);
    // The offending byte is not counted, so the caller reads it again as a possible lead: E2 88 41
    // gives length 2, then "A".
    if (!inRange) return {0, k, false};
    code = (code << 6) | (byte & 0x3F);
  }
  return {code, length, true};
}

bool isUtf8(std::string_view text) {
  while (!text.empty()) {
    const Utf8Sequence sequence = readUtf8(text);
    if (!sequence.valid) return false;
    text.remove_prefix(sequence.length);
  }
  return true;
}

std::string utf8ToLatin1(std::string_view utf8) {
  if (isAscii(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    // An invalid sequence is replaced as a whole: its maximal valid prefix
    // becomes one replacement character.
    const Utf8Sequence sequence = readUtf8(utf8);
    out += sequence.valid && sequence.code <= 0xFF ? static_cast<char>(sequence.code) : replacement;
    if (sequence.valid && sequence.code > 0xFFFF) out += replacement;
    utf8.remove_prefix(sequence.length);
  }
  return out;
}

// Symbols go first, while they are still UTF-8: after the conversion "π" would already be "?".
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
      // The shift leaves 2 or 3, so the lead is C2 or C3: E9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

}  // namespace script
