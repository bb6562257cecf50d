// SPDX-License-Identifier: MIT
// Compares the two ways the formatter rounds to 15 digits, the general one
// and the integer one it takes where it can, on many doubles: random ones
// spread over every exponent the integer way covers, and exact ties at the
// 15th digit (odd multiples of 2^-j with 16 significant digits).
//   format_check [MILLIONS]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <random>

#include "script/runtime/format.h"

namespace {

bool same(const script::Digits& a, const script::Digits& b) {
  if (a.exponent != b.exponent) return false;
  // The general way may leave trailing zeros out.
  for (int i = 0; i < 15; ++i) {
    const char x = i < a.count ? a.d[static_cast<std::size_t>(i)] : '0';
    const char y = i < b.count ? b.d[static_cast<std::size_t>(i)] : '0';
    if (x != y) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const long long millions = argc > 1 ? std::atoll(argv[1]) : 10;
  std::mt19937_64 random(20261215);
  long long compared = 0, covered = 0, ties = 0, mismatches = 0;
  const auto check = [&](double x) {
    script::Digits fast;
    ++compared;
    if (!script::roundToPrecisionExactly(x, fast)) return;
    ++covered;
    const script::Digits general = script::roundToPrecisionGenerally(x);
    if (!same(fast, general) && ++mismatches <= 10) std::printf("MISMATCH %.17g\n", x);
  };
  for (long long i = 0; i < millions * 1'000'000; ++i) {
    if (i % 4 == 0) {
      // An exact tie: m * 5^j has 16 digits and ends in 5, so m / 2^j is a
      // 16-digit decimal ending in 5.
      const int j = 1 + static_cast<int>(random() % 22);
      double five = 1;
      for (int k = 0; k < j; ++k) five *= 5;
      const auto low = static_cast<std::uint64_t>(std::ceil(1e15 / five));
      const auto high = static_cast<std::uint64_t>(1e16 / five);
      if (high <= low) continue;
      std::uint64_t m = low + random() % (high - low);
      m |= 1;
      if (m >= (std::uint64_t{1} << 53)) continue;
      check(std::ldexp(static_cast<double>(m), -j));
      ++ties;
    } else {
      // Any double from 2^-40 to 2^50, every bit pattern alike.
      const int exponent = -40 + static_cast<int>(random() % 90);
      const double mantissa = 1.0 + static_cast<double>(random() >> 12) / 4503599627370496.0;
      check(std::ldexp(mantissa, exponent));
    }
  }
  std::printf("compared %lld, in the integer way's range %lld (exact ties %lld), mismatches %lld\n", compared,
              covered, ties, mismatches);
  return mismatches == 0 ? 0 : 1;
}
