// SPDX-License-Identifier: MIT
// The terminal speaks UTF-8, the engine Latin-1 bytes; these convert the way
// the window's Unicode strings do.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// Decodes UTF-8 (each invalid sequence becomes U+FFFD) and encodes the result
// as Latin-1, where every character above U+00FF becomes "?".
std::string utf8ToLatin1(std::string_view utf8);

// Encodes Latin-1 bytes as UTF-8.
std::string latin1ToUtf8(std::string_view latin1);

}  // namespace cli
