// SPDX-License-Identifier: MIT
// The number format of print: general format with 15 significant digits,
// written to equal QString::number(x, 'g', 15) without depending on Qt.
#pragma once

#include <string>

namespace script {

std::string formatNumber(double x);

}  // namespace script
