// SPDX-License-Identifier: MIT
#include "script/runtime/format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <cmath>
#include <limits>

namespace script {
namespace {

struct FormatCase {
  double x;
  const char* text;
};

void PrintTo(const FormatCase& row, std::ostream* out) { *out << row.text; }

class NumberFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormat, MatchesGeneralFormatWith15Digits) {
  EXPECT_EQ(formatNumber(GetParam().x), GetParam().text);
}

constexpr double inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Table, NumberFormat,
    ::testing::Values(
        FormatCase{3, "3"}, FormatCase{0.1 + 0.2, "0.3"}, FormatCase{1.0 / 3, "0.333333333333333"},
        FormatCase{3.141592653589793, "3.14159265358979"}, FormatCase{2.718281828459045, "2.71828182845905"},
        FormatCase{0.00001, "1e-05"}, FormatCase{0.0001, "0.0001"}, FormatCase{1e21, "1e+21"},
        FormatCase{1e15, "1e+15"}, FormatCase{999999999999999.0, "999999999999999"},
        FormatCase{9999999999999999.0, "1e+16"}, FormatCase{123456789012345680000.0, "1.23456789012346e+20"},
        FormatCase{-2.5, "-2.5"}, FormatCase{1, "1"}, FormatCase{562949953421311.0, "562949953421311"},
        FormatCase{562949953421311.5, "562949953421312"}, FormatCase{-4503599627370.5, "-4503599627370.5"}, FormatCase{-0.0, "0"}, FormatCase{1e100, "1e+100"},
        FormatCase{1.5e-300, "1.5e-300"}, FormatCase{4.9406564584124654e-324, "4.94065645841247e-324"},
        FormatCase{1.7976931348623157e308, "1.79769313486232e+308"}, FormatCase{100, "100"},
        FormatCase{0.5, "0.5"}, FormatCase{8.881784197001252e-16, "8.88178419700125e-16"},
        // Exact ties at the 15th digit round away from zero.
        FormatCase{1000000000000005.0, "1.00000000000001e+15"},
        FormatCase{100000000000000.5, "100000000000001"}, FormatCase{-100000000000000.5, "-100000000000001"},
        FormatCase{999999999999999.5, "1e+15"}, FormatCase{0.5000000000000004, "0.5"}, FormatCase{0.5000000000000005, "0.500000000000001"},
        FormatCase{inf, "inf"}, FormatCase{-inf, "-inf"}, FormatCase{std::nan(""), "nan"},
        FormatCase{-std::nan(""), "nan"}));

// The integer rounding the formatter takes where it can agrees with the
// general one, on exact ties at the 15th digit (odd multiples of 2^-j with
// 16 significant digits) and on doubles of every exponent it covers.
// bench/format_check runs the same comparison on hundreds of millions.
TEST(NumberFormat, IntegerRoundingAgreesWithTheGeneralOne) {
  std::mt19937_64 random(7);
  int covered = 0;
  const auto agree = [&](double x) {
    Digits fast;
    if (!roundToPrecisionExactly(x, fast)) return;
    ++covered;
    const Digits general = roundToPrecisionGenerally(x);
    std::string a(fast.d.data(), static_cast<std::size_t>(fast.count));
    std::string b(general.d.data(), static_cast<std::size_t>(general.count));
    a.resize(15, '0');
    b.resize(15, '0');
    ASSERT_EQ(a, b) << std::hexfloat << x;
    ASSERT_EQ(fast.exponent, general.exponent) << std::hexfloat << x;
  };
  for (int i = 0; i < 100'000; ++i) {
    const int j = 1 + static_cast<int>(random() % 22);
    double five = 1;
    for (int k = 0; k < j; ++k) five *= 5;
    const auto low = static_cast<std::uint64_t>(std::ceil(1e15 / five));
    const auto high = static_cast<std::uint64_t>(1e16 / five);
    const std::uint64_t m = (low + random() % (high - low)) | 1;
    if (m < (std::uint64_t{1} << 53)) agree(std::ldexp(static_cast<double>(m), -j));
    const int exponent = -40 + static_cast<int>(random() % 90);
    agree(std::ldexp(1.0 + static_cast<double>(random() >> 12) / 4503599627370496.0, exponent));
  }
  EXPECT_GT(covered, 150'000);
  // Its edges: the powers of ten around it and the largest value below 10^15.
  for (int e = -12; e <= 15; ++e) {
    const double p = std::pow(10.0, e);
    agree(p);
    agree(std::nextafter(p, 0.0));
    agree(std::nextafter(p, 1e300));
  }
}

// The text made from the integer rounding equals the text made from the
// general one: short decimals (whose digits end in zeros, so that the point
// falls anywhere among them), random doubles of every exponent around fixed
// notation, negative ones, and the edges of fixed notation.
TEST(NumberFormat, FastTextAgreesWithTheGeneralOne) {
  std::mt19937_64 random(11);
  const auto agree = [](double x) {
    ASSERT_EQ(numberText(x).view(), numberTextGenerally(x).view()) << std::hexfloat << x;
  };
  for (int i = 0; i < 100'000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 15);
    std::uint64_t integer = 1 + random() % 9;
    for (int d = 1; d < digits; ++d) integer = integer * 10 + random() % 10;
    const int point = -6 + static_cast<int>(random() % 22);
    const double x = static_cast<double>(integer) * std::pow(10.0, point - digits);
    agree(x);
    agree(-x);
    const int exponent = -25 + static_cast<int>(random() % 80);
    agree(std::ldexp(1.0 + static_cast<double>(random() >> 12) / 4503599627370496.0, exponent));
  }
  for (int e = -6; e <= 16; ++e) {
    const double p = std::pow(10.0, e);
    for (const double x : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300), 1.5 * p, 9.99999999999999 * p}) {
      agree(x);
      agree(-x);
    }
  }
}

}  // namespace
}  // namespace script
