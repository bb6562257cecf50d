// SPDX-License-Identifier: MIT
// Text between the front ends, which speak UTF-8, and the engine, whose
// text is 8-bit: Latin-1, as the window's Unicode strings convert it.
#pragma once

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

// Encodes Latin-1 bytes as UTF-8.
std::string latin1ToUtf8(std::string_view latin1);

}  // namespace script
