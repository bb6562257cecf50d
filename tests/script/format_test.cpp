// SPDX-License-Identifier: MIT
#include "script/runtime/format.h"

#include <gtest/gtest.h>

#include <bit>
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
        FormatCase{-2.5, "-2.5"}, FormatCase{-0.0, "0"}, FormatCase{1e100, "1e+100"},
        FormatCase{1.5e-300, "1.5e-300"}, FormatCase{4.9406564584124654e-324, "4.94065645841247e-324"},
        FormatCase{1.7976931348623157e308, "1.79769313486232e+308"}, FormatCase{100, "100"},
        FormatCase{0.5, "0.5"}, FormatCase{8.881784197001252e-16, "8.88178419700125e-16"},
        // Exact ties at the 15th digit round away from zero.
        FormatCase{1000000000000005.0, "1.00000000000001e+15"},
        FormatCase{100000000000000.5, "100000000000001"}, FormatCase{-100000000000000.5, "-100000000000001"},
        FormatCase{999999999999999.5, "1e+15"}, FormatCase{0.5000000000000004, "0.5"}, FormatCase{0.5000000000000005, "0.500000000000001"},
        FormatCase{inf, "inf"}, FormatCase{-inf, "-inf"}, FormatCase{std::nan(""), "nan"},
        FormatCase{-std::nan(""), "nan"}));

}  // namespace
}  // namespace script
