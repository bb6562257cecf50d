// SPDX-License-Identifier: MIT
// Text between the front ends, which speak UTF-8, and the engine, whose
// text is 8-bit: Latin-1, as the window's Unicode strings convert it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace script {

// The source that a line typed or read as UTF-8 runs as: typographic
// symbols in the language's spelling (rewriteSymbols), then Latin-1.
std::string toSource(std::string_view utf8);

// Decodes UTF-8 (each invalid sequence becomes U+FFFD) and encodes the result
// as Latin-1, where every UTF-16 unit above U+00FF becomes "?": a character
// beyond U+FFFF, which a Unicode string holds as two units, becomes "??".
std::string utf8ToLatin1(std::string_view utf8);

// One UTF-8 sequence at the start of a text that is not empty: its code
// point and the bytes it takes; for an invalid one, not valid, and the
// bytes of its maximal valid prefix (at least one).
struct Utf8Sequence {
  char32_t code;
  std::size_t length;
  bool valid;
};
Utf8Sequence readUtf8(std::string_view text);

// Whether the text is well-formed UTF-8.
bool isUtf8(std::string_view text);

// Encodes Latin-1 bytes as UTF-8.
std::string latin1ToUtf8(std::string_view latin1);

}  // namespace script
