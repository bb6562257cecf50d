// SPDX-License-Identifier: MIT
// Typographic symbols that people type or paste for the language's own
// operators and names, and their rewriting.
#pragma once

#include <string>
#include <string_view>

namespace script {

// Rewrites a small fixed table of symbols in UTF-8 text into the language's
// spelling: "×" "·" "⋅" become "*", "÷" "∕" become "/", "−" (minus sign) and
// "–" (en dash) become "-", "π" becomes "pi", and "√" directly before "("
// becomes "sqrt"; the no-break, figure, thin and narrow no-break spaces that
// text from web pages carries become blanks. "π" and "√" next to a letter or
// digit are set off from it by a blank, so that they never merge into a
// name. Every other byte, invalid UTF-8 included, stays as it is.
std::string rewriteSymbols(std::string_view utf8);

}  // namespace script
