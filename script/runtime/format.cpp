// SPDX-License-Identifier: MIT
#include "script/runtime/format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "script/runtime/charconv.h"

namespace script {
namespace {

constexpr int precision = 15;

// x correctly rounded to 1 + `fractionDigits` significant digits (ties to
// even on its exact binary value), as digits and a decimal exponent.
Digits scientific(double x, int fractionDigits) {
  std::array<char, 40> buffer{};
  const char* end = writeScientific(x, fractionDigits, buffer.data());
  Digits digits;
  const char* p = buffer.data();
  // The decimal point, whatever character the library wrote for it, is
  // skipped.
  for (; p < end && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') digits.d[static_cast<std::size_t>(digits.count++)] = *p;
  }
  ++p;
  const bool negative = p < end && *p == '-';
  ++p;
  for (; p < end; ++p) digits.exponent = digits.exponent * 10 + (*p - '0');
  if (negative) digits.exponent = -digits.exponent;
  return digits;
}

// Whether x is exactly the 16-digit decimal `digits` (which must end in 5):
// an exact tie at the 15th digit. Such a decimal D * 10^k is a double only
// for k of 0 or 1, or for k < 0 when 5^-k divides D, so plain integer
// arithmetic decides.
bool isExactly(const Digits& digits, double x) {
  std::uint64_t d = 0;
  for (int i = 0; i < digits.count; ++i) d = d * 10 + static_cast<std::uint64_t>(digits.d[static_cast<std::size_t>(i)] - '0');
  const int k = digits.exponent - (digits.count - 1);
  if (k >= 0) {
    if (k > 1) return false;
    const std::uint64_t t = k == 0 ? d : d * 10;
    return std::trunc(x) == x && x < 18446744073709551616.0 && static_cast<std::uint64_t>(x) == t;
  }
  const int j = -k;
  if (j > 22) return false;
  std::uint64_t five = 1;
  for (int i = 0; i < j; ++i) five *= 5;
  if (d % five != 0) return false;
  return x == std::ldexp(static_cast<double>(d / five), -j);
}

// Adds one unit in the last digit, carrying; 9.99 becomes 10.0.
void roundUp(Digits& digits) {
  int i = digits.count - 1;
  while (i >= 0 && digits.d[static_cast<std::size_t>(i)] == '9') digits.d[static_cast<std::size_t>(i--)] = '0';
  if (i < 0) {
    digits.d[0] = '1';
    ++digits.exponent;
  } else {
    ++digits.d[static_cast<std::size_t>(i)];
  }
}

}  // namespace

// |x| rounded to 15 significant digits with exact ties away from zero, as
// Qt does; std::to_chars alone would round an exact tie to even.
Digits roundToPrecisionGenerally(double x) {
  // Subnormal numbers carry fewer digits than their 15-digit rounding shows.
  if (x < std::numeric_limits<double>::min()) return scientific(x, precision - 1);
  // Seventeen digits, correctly rounded: within half a unit of the 17th
  // digit of x. Unless the two past the 15th are 50, they round as x
  // itself does.
  Digits seventeen = scientific(x, precision + 1);
  const int tail = (seventeen.d[precision] - '0') * 10 + (seventeen.d[precision + 1] - '0');
  if (tail != 50) {
    seventeen.count = precision;
    if (tail > 50) roundUp(seventeen);
    return seventeen;
  }
  // x exactly halfway: away from zero.
  seventeen.count = precision + 1;
  if (isExactly(seventeen, x)) {
    seventeen.count = precision;
    roundUp(seventeen);
    return seventeen;
  }
  // Near halfway but not on it: the 15 digits correctly rounded decide.
  return scientific(x, precision - 1);
}

namespace {

// 5^0 .. 5^27, every one below 2^64.
constexpr std::array<std::uint64_t, 28> powersOfFive = [] {
  std::array<std::uint64_t, 28> powers{};
  std::uint64_t power = 1;
  for (auto& entry : powers) {
    entry = power;
    power *= 5;
  }
  return powers;
}();

// "00" to "99", one after the other.
constexpr std::array<char, 200> twoDigits = [] {
  std::array<char, 200> table{};
  for (std::size_t i = 0; i < 100; ++i) {
    table[2 * i] = static_cast<char>('0' + i / 10);
    table[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return table;
}();

// a * b as a 128-bit number, in two halves.
struct Wide {
  std::uint64_t high;
  std::uint64_t low;
};
Wide multiply(std::uint64_t a, std::uint64_t b) {
#ifdef __SIZEOF_INT128__
  // One instruction where the compiler has a 128-bit type.
  __extension__ using Unsigned128 = unsigned __int128;
  const Unsigned128 product = static_cast<Unsigned128>(a) * b;
  return Wide{static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow;
  const std::uint64_t highLow = aHigh * bLow;
  const std::uint64_t lowHigh = aLow * bHigh;
  const std::uint64_t middle = (lowLow >> 32) + (highLow & 0xFFFFFFFFu) + (lowHigh & 0xFFFFFFFFu);
  return Wide{aHigh * bHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
              (middle << 32) | (lowLow & 0xFFFFFFFFu)};
#endif
}

}  // namespace

// The same rounding as roundToPrecisionGenerally by integer arithmetic, for
// positive x from about 1e-13 up to 1e15, where it is exact and much
// cheaper: with x = m * 2^q (m an integer of 53 bits) and e the decimal
// exponent of x, the 15 digits are x * 10^(14 - e) = m * 5^s * 2^(q + s)
// (s = 14 - e) rounded to an integer, ties away from zero. m * 5^s takes at
// most 128 bits, and the rounding is a shift whose remainder is compared
// with half the divisor. False when x lies outside that range.
bool roundToPrecisionExactly(double x, Digits& digits) {
  const auto bits = bitCast<std::uint64_t>(x);
  const auto biased = static_cast<int>(bits >> 52);
  // Subnormal numbers lie far outside the range.
  if (biased == 0) return false;
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int q = biased - 1075;
  // floor(log10(x)) or one less, from the binary exponent; corrected below.
  int e = ((q + 52) * 78913) >> 18;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int s = precision - 1 - e;
    const int shift = -(q + s);
    if (s < 0 || s >= static_cast<int>(powersOfFive.size()) || shift < 1 || shift > 63) return false;
    const Wide product = multiply(m, powersOfFive[static_cast<std::size_t>(s)]);
    if (product.high >> shift != 0) {
      ++e;  // at least 2^64: e was too small
      continue;
    }
    const std::uint64_t whole = (product.high << (64 - shift)) | (product.low >> shift);
    if (whole < 100'000'000'000'000ULL) {
      --e;
      continue;
    }
    if (whole >= 1'000'000'000'000'000ULL) {
      ++e;
      continue;
    }
    const std::uint64_t remainder = product.low & ((std::uint64_t{1} << shift) - 1);
    std::uint64_t n = whole + (remainder >= (std::uint64_t{1} << (shift - 1)) ? 1 : 0);
    if (n == 1'000'000'000'000'000ULL) {
      n = 100'000'000'000'000ULL;
      ++e;
    }
    digits.count = precision;
    digits.exponent = e;
    // Two digits at a time, from the last: the first seven and the last
    // eight each fit in 32 bits.
    auto high = static_cast<std::uint32_t>(n / 100'000'000);
    auto low = static_cast<std::uint32_t>(n % 100'000'000);
    constexpr std::size_t last = precision - 1;
    for (std::size_t i = last; i > last - 8; i -= 2) {
      std::memcpy(&digits.d[i - 1], &twoDigits[2 * (low % 100)], 2);
      low /= 100;
    }
    for (std::size_t i = last - 8; i > 0; i -= 2) {
      std::memcpy(&digits.d[i - 1], &twoDigits[2 * (high % 100)], 2);
      high /= 100;
    }
    digits.d[0] = static_cast<char>('0' + high);
    return true;
  }
  return false;
}

namespace {

char* copy(char* out, const char* text, std::size_t count) {
  std::memcpy(out, text, count);
  return out + count;
}

// The same for at most 16 digits, with 16 bytes always copied: a copy of a
// fixed size needs no call. Both sides have the room.
char* copyDigits(char* out, const char* digits, std::size_t count) {
  std::memcpy(out, digits, 16);
  return out + count;
}

// Whether x > 0 is a whole number, from its bits: no bit of its mantissa
// stands for a fraction. Comparing with std::trunc(x) takes a round trip
// through an integer register.
bool isWhole(double x) {
  const auto bits = bitCast<std::uint64_t>(x);
  const auto biased = static_cast<int>(bits >> 52);
  if (biased < 1023) return false;  // below 1
  if (biased >= 1075) return true;  // 2^52 and up: no fraction bits
  return (bits & ((std::uint64_t{1} << (1075 - biased)) - 1)) == 0;
}

// Writes the text of x at `out` (room for 48 characters); returns where it
// ends. With `fast`, the integer rounding is taken where it applies;
// without, only the general one (for checks).
char* writeText(double x, char* out, bool fast) {
  if (std::isnan(x)) return copy(out, "nan", 3);
  if (std::isinf(x)) return x < 0 ? copy(out, "-inf", 4) : copy(out, "inf", 3);
  if (x == 0) {
    *out = '0';
    return out + 1;
  }
  // Whole numbers below 10^15 have at most 15 digits: they show as they are,
  // in fixed notation.
  const double magnitude = std::fabs(x);
  if (magnitude < 1e15 && isWhole(magnitude)) return std::to_chars(out, out + 32, static_cast<std::int64_t>(x)).ptr;

  // Rounded in place: a copy of freshly written digits would have to wait
  // for the stores that wrote them.
  Digits r;
  if (!fast || !roundToPrecisionExactly(magnitude, r)) r = roundToPrecisionGenerally(magnitude);
  while (r.count > 1 && r.d[static_cast<std::size_t>(r.count - 1)] == '0') --r.count;
  const char* digits = r.d.data();
  const auto count = static_cast<std::size_t>(r.count);

  if (x < 0) *out++ = '-';
  if (r.exponent < -4 || r.exponent >= precision) {
    *out++ = digits[0];
    if (count > 1) {
      *out++ = '.';
      out = copyDigits(out, digits + 1, count - 1);
    }
    *out++ = 'e';
    *out++ = r.exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(r.exponent);
    if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
    *out++ = static_cast<char>('0' + magnitude / 10 % 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
  } else if (r.exponent < 0) {
    out = copy(out, "0.000", static_cast<std::size_t>(1 - r.exponent));
    out = copyDigits(out, digits, count);
  } else {
    const auto integerDigits = static_cast<std::size_t>(r.exponent) + 1;
    if (count <= integerDigits) {
      out = copyDigits(out, digits, count);
      for (std::size_t i = count; i < integerDigits; ++i) *out++ = '0';
    } else {
      out = copyDigits(out, digits, integerDigits);
      *out++ = '.';
      out = copyDigits(out, digits + integerDigits, count - integerDigits);
    }
  }
  return out;
}

}  // namespace

char* writeNumber(double x, char* room) { return writeText(x, room, true); }

NumberText numberText(double x) {
  NumberText text;
  text.size = static_cast<std::size_t>(writeText(x, text.chars.data(), true) - text.chars.data());
  return text;
}

NumberText numberTextGenerally(double x) {
  NumberText text;
  text.size = static_cast<std::size_t>(writeText(x, text.chars.data(), false) - text.chars.data());
  return text;
}

}  // namespace script
