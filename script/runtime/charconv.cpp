// SPDX-License-Identifier: MIT
#include "script/runtime/charconv.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <locale.h>
#include <system_error>

namespace script {

#if defined(_WIN32)
// Windows builds have std::to_chars and std::from_chars for doubles, and a
// C library whose conversions are not known to round correctly.
#if !defined(BRANTEL_STANDARD_CHARCONV)
#error "numbers are converted by the C library on POSIX systems only"
#endif
#else
namespace {

locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return locale;
}

}  // namespace

char* writeScientificByC(double x, int fractionDigits, char* out) {
  // One call: the C library rounds correctly, ties to even on the exact
  // value. The decimal point is the locale's, which callers skip.
  const int written = std::snprintf(out, 40, "%.*e", fractionDigits, x);
  return out + (written > 0 ? std::min(written, 39) : 0);
}

ReadNumeral readNumeralByC(std::string_view numeral) {
  // One call, in the "C" locale, whatever the program's locale says the
  // decimal point is.
  const std::string text(numeral);
  errno = 0;
  const double value = strtod_l(text.c_str(), nullptr, cLocale());
  ReadNumeral read;
  read.value = value;
  read.outOfRange = std::isinf(value) || (errno == ERANGE && value == 0);
  return read;
}

#endif

char* writeScientific(double x, int fractionDigits, char* out) {
#if defined(BRANTEL_STANDARD_CHARCONV)
  return std::to_chars(out, out + 40, x, std::chars_format::scientific, fractionDigits).ptr;
#else
  return writeScientificByC(x, fractionDigits, out);
#endif
}

ReadNumeral readNumeral(std::string_view numeral) {
#if defined(BRANTEL_STANDARD_CHARCONV)
  ReadNumeral read;
  const auto [ptr, ec] =
      std::from_chars(numeral.data(), numeral.data() + numeral.size(), read.value, std::chars_format::general);
  read.outOfRange = ec == std::errc::result_out_of_range;
  return read;
#else
  return readNumeralByC(numeral);
#endif
}

}  // namespace script
