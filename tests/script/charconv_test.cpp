// SPDX-License-Identifier: MIT
#include "script/runtime/charconv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace script {
namespace {

#if defined(__cpp_lib_to_chars) && !defined(_WIN32)

// Compares the C library's way of writing and reading doubles, writeScientificByC and
// readNumeralByC, with std::to_chars and std::from_chars as the reference. The two comparisons are
// compiled only where the library has these functions for doubles and the target is not Windows;
// the test of bitCast at the end is built everywhere. Inputs are chosen edge values plus random
// bit patterns from fixed seeds, so a failure repeats on the next run.
std::string standardScientific(double x, int fractionDigits) {
  char buffer[40];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, fractionDigits);
  return std::string(buffer, result.ptr);
}

std::string cScientific(double x, int fractionDigits) {
  // The longest text asked for has 16 fraction digits: a digit, the point, 16 digits and "e-308"
  // make 23 characters, well within 40.
  char buffer[40];
  return std::string(buffer, writeScientificByC(x, fractionDigits, buffer));
}

// Doubles from every binade, and the ones where rounding is delicate.
std::vector<double> samples() {
  std::vector<double> xs = {0.1,
                            0.5,
                            1e15 + 0.5,
                            123456789012345.5,
                            0.30000000000000004,
                            9.9999999999999995,
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            4.9406564584124654e-322,
                            std::numeric_limits<double>::max(),
                            1.0 / 3,
                            2.0 / 3};
  std::mt19937_64 random(20261218);
  for (int i = 0; i < 20'000; ++i) {
    // Clearing the top bit removes the sign. Random bits, unlike a random value from a range, make
    // every exponent equally likely; the test below drops the zeros, infinities and NaNs among
    // them.
    const double x = bitCast<double>(random() & 0x7FFF'FFFF'FFFF'FFFFULL);
    if (std::isfinite(x) && x > 0) xs.push_back(x);
  }
  return xs;
}

// The C library's way writes what std::to_chars writes, digit for digit:
// correctly rounded, ties to even, at the precisions the format takes.
TEST(CharconvFallback, WritesWhatTheStandardLibraryWrites) {
  for (const double x : samples()) {
    // With the digit before the point these are 15, 16 and 17 significant digits.
    for (const int digits : {14, 15, 16}) {
      ASSERT_EQ(cScientific(x, digits), standardScientific(x, digits)) << x << " at " << digits;
    }
  }
}

// The C library's way reads every numeral to the double std::from_chars
// reads, out of range alike.
TEST(CharconvFallback, ReadsWhatTheStandardLibraryReads) {
  // The two long numerals near 2.47e-324 lie on either side of half the smallest subnormal.
  // 9007199254740993 is 2^53 + 1 and the numeral starting 1.000000000000000111 is exactly 1 +
  // 2^-53: both are ties, which go to the even neighbour.
  std::vector<std::string> numerals = {"0",
                                       "0.0",
                                       "1e400",
                                       "1e-400",
                                       "4e-324",
                                       "2e-324",
                                       "3e-324",
                                       "2.4703282292062328e-324",
                                       "2.4703282292062327e-324",
                                       "1.7976931348623157e308",
                                       "1.7976931348623158e308",
                                       "1.7976931348623159e308",
                                       "0.000000000000000000000000000000000000001",
                                       "123456789012345678901234567890",
                                       "9007199254740993",
                                       "1.00000000000000011102230246251565404236316680908203125",
                                       "0e999999"};
  std::mt19937_64 random(18122026);
  for (int i = 0; i < 20'000; ++i) {
    const double x = bitCast<double>(random() & 0x7FFF'FFFF'FFFF'FFFFULL);
    if (!std::isfinite(x)) continue;
    char buffer[40];
    // Fraction digits run from 0, too few to restore x, to 19, more than the 17 significant digits
    // that identify a double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, int(i % 20));
    numerals.emplace_back(buffer, result.ptr);
  }
  for (const std::string& numeral : numerals) {
    double standard = 0;
    const auto [ptr, ec] = std::from_chars(numeral.data(), numeral.data() + numeral.size(), standard);
    const ReadNumeral byC = readNumeralByC(numeral);
    ASSERT_EQ(byC.outOfRange, ec == std::errc::result_out_of_range) << numeral;
    // std::from_chars leaves its output untouched when the numeral is out of range, so there is no
    // value to compare then.
    if (!byC.outOfRange) {
      ASSERT_EQ(bitCast<std::uint64_t>(byC.value), bitCast<std::uint64_t>(standard)) << numeral;
    }
  }
}

#endif

// Whichever way this build takes, the bits of a double are its own.
TEST(CharconvFallback, BitsAreTheDoublesOwn) {
  EXPECT_EQ(bitCast<std::uint64_t>(1.0), 0x3FF0'0000'0000'0000ULL);
  EXPECT_EQ(bitCast<double>(0x4000'0000'0000'0000ULL), 2.0);
}

}  // namespace
}  // namespace script
