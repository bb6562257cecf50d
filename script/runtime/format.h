// SPDX-License-Identifier: MIT
// The number format of print: general format with 15 significant digits,
// written to equal QString::number(x, 'g', 15) without depending on Qt.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace script {

// The room a number's text is written into: the longest text is 22
// characters, and the rest takes the fixed 16-byte copies that may reach
// past its end.
inline constexpr std::size_t numberRoom = 48;

// Writes the text of x at `room` (numberRoom bytes); returns where it ends.
char* writeNumber(double x, char* room);

// The text of one number, made without allocating.
struct NumberText {
  std::array<char, numberRoom> chars{};
  std::size_t size = 0;
  std::string_view view() const { return std::string_view(chars.data(), size); }
};
NumberText numberText(double x);
// The same text by the general rounding alone, for checks of the faster
// one.
NumberText numberTextGenerally(double x);

inline std::string formatNumber(double x) { return std::string(numberText(x).view()); }

// The significant digits of a positive number and the decimal exponent of
// the first one.
struct Digits {
  // 15 digits and room for a fixed 16-byte copy from any of them.
  std::array<char, 32> d{};
  int count = 0;
  int exponent = 0;
};
// x > 0 rounded to 15 significant digits, exact ties away from zero: the
// general way (shortest digits, then correctly rounded digits where those
// cannot decide), and the integer way, which covers about 1e-13 to 1e15 and
// says false outside. The formatter takes the second where it can.
Digits roundToPrecisionGenerally(double x);
bool roundToPrecisionExactly(double x, Digits& digits);

}  // namespace script
