// SPDX-License-Identifier: MIT
// Doubles to and from decimal text, and a double's bits: by the standard
// library where it has them (std::to_chars and std::from_chars for floating
// point, std::bit_cast), else by the C library in the "C" locale, with the
// same results. Some standard libraries (libc++ 13, which WebAssembly
// builds use) have neither; BRANTEL_CHARCONV_FALLBACK forces the C library
// way, so that it is tested natively too.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <version>

#if defined(__cpp_lib_bit_cast)
#include <bit>
#endif

namespace script {

#if defined(__cpp_lib_to_chars) && !defined(BRANTEL_CHARCONV_FALLBACK)
#define BRANTEL_STANDARD_CHARCONV 1
#endif

// The bits of one trivially copyable value taken as another of the same size.
template <typename To, typename From>
To bitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  To to;
  std::memcpy(&to, &from, sizeof(To));
  return to;
#endif
}

// x > 0 correctly rounded to 1 + `fractionDigits` significant digits (at
// most 17), in scientific form ("1.2345e-07", the decimal point as the
// library writes it), written at `out` (room for 40 characters); returns
// where it ends. An exact tie goes to even.
char* writeScientific(double x, int fractionDigits, char* out);

// A decimal numeral (digits, an optional fraction and exponent, its form
// already checked) read as the nearest double, as std::from_chars reads it:
// out of range when the nearest double is infinite or, for a numeral that
// is not zero, zero.
struct ReadNumeral {
  double value = 0;
  bool outOfRange = false;
};
ReadNumeral readNumeral(std::string_view numeral);

#if !defined(_WIN32)
// The C library's way, whichever the two above take: for comparing the two.
char* writeScientificByC(double x, int fractionDigits, char* out);
ReadNumeral readNumeralByC(std::string_view numeral);
#endif

}  // namespace script
