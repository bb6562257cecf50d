// SPDX-License-Identifier: MIT
#include "gui/errorcolor.h"

#include <algorithm>
#include <cmath>

namespace {

double relativeLuminance(const QColor& color) {
  const auto linear = [](double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = color.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor errorColorOn(const QColor& background) {
  const QColor red(0xff, 0, 0);
  // Light: black text would read better on it than white text.
  if (contrastRatio(background, Qt::black) >= contrastRatio(background, Qt::white)) return red;
  // Dark: pure red, paled towards white until it reads. White itself always
  // does on a background that is dark in this sense.
  constexpr double wanted = 4.5;
  for (int pale = 0; pale <= 255; pale += 5) {
    const QColor candidate(0xff, pale, pale);
    if (contrastRatio(candidate, background) >= wanted) return candidate;
  }
  return Qt::white;
}
