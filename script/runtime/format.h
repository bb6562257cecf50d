// SPDX-License-Identifier: MIT
// The number format of print: general format with 15 significant digits,
// written to equal QString::number(x, 'g', 15) without depending on Qt.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace script {

// The text of one number, made without allocating.
struct NumberText {
  std::array<char, 32> chars{};
  std::size_t size = 0;
  std::string_view view() const { return std::string_view(chars.data(), size); }
};
NumberText numberText(double x);

inline std::string formatNumber(double x) { return std::string(numberText(x).view()); }

}  // namespace script
