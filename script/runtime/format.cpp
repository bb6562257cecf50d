// SPDX-License-Identifier: MIT
#include "script/runtime/format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace script {
namespace {

constexpr int precision = 15;

// Significant digits of |x| rounded to `digits`, and the decimal exponent of
// the first one, from std::to_chars in scientific form (correctly rounded,
// ties to even on the exact binary value).
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal scientific(double x, int digits) {
  std::array<char, 800> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::scientific,
                    digits - 1);
  const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  Decimal decimal;
  const std::size_t e = text.find('e');
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] != '.') decimal.digits += text[i];
  }
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                  decimal.exponent);
  return decimal;
}

// Rounds |x| to 15 significant digits with ties away from zero, as Qt does;
// std::to_chars alone would round an exact tie to even.
Decimal roundToPrecision(double x) {
  const Decimal sixteen = scientific(x, precision + 1);
  if (sixteen.digits.back() == '5') {
    // A possible tie: it is one only if the exact expansion ends there.
    // 767 significant digits hold every double exactly.
    const Decimal exact = scientific(x, 767);
    if (exact.digits.find_first_not_of('0', precision + 1) == std::string::npos) {
      Decimal up{sixteen.digits.substr(0, precision), sixteen.exponent};
      int i = precision - 1;
      while (i >= 0 && up.digits[static_cast<std::size_t>(i)] == '9') {
        up.digits[static_cast<std::size_t>(i--)] = '0';
      }
      if (i < 0) {
        up.digits.insert(up.digits.begin(), '1');
        up.digits.pop_back();
        ++up.exponent;
      } else {
        ++up.digits[static_cast<std::size_t>(i)];
      }
      return up;
    }
  }
  return scientific(x, precision);
}

}  // namespace

std::string formatNumber(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  if (x == 0) return "0";

  std::string out;
  if (x < 0) out += '-';
  Decimal d = roundToPrecision(std::fabs(x));
  const std::size_t last = d.digits.find_last_not_of('0');
  d.digits.resize(last + 1);

  if (d.exponent < -4 || d.exponent >= precision) {
    out += d.digits[0];
    if (d.digits.size() > 1) {
      out += '.';
      out.append(d.digits, 1);
    }
    out += 'e';
    out += d.exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(d.exponent);
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
  } else if (d.exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    out += d.digits;
  } else {
    const auto integerDigits = static_cast<std::size_t>(d.exponent) + 1;
    if (d.digits.size() <= integerDigits) {
      out += d.digits;
      out.append(integerDigits - d.digits.size(), '0');
    } else {
      out.append(d.digits, 0, integerDigits);
      out += '.';
      out.append(d.digits, integerDigits);
    }
  }
  return out;
}

}  // namespace script
