// SPDX-License-Identifier: MIT
#include "frontend/plotmath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "script/runtime/format.h"

namespace plot {

double along(double low, double high, double t) { return std::lerp(low, high, t); }

double fractionOf(double x, double low, double high) {
  // In halves, so that neither difference overflows.
  return (x / 2 - low / 2) / (high / 2 - low / 2);
}

Ticks niceTicks(double low, double high, int wanted) {
  Ticks ticks;
  if (!std::isfinite(low) || !std::isfinite(high) || !(low < high) || wanted < 1) return ticks;
  // Divided before subtracting, so that a range wider than the largest
  // double still has a step.
  const double raw = high / wanted - low / wanted;
  double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  // Below the smallest double a power of ten is zero: no step is smaller
  // than that double.
  if (!(magnitude > 0)) magnitude = std::numeric_limits<double>::denorm_min();
  const double normal = raw / magnitude;
  const double factor = normal < 1.5 ? 1 : normal < 3 ? 2 : normal < 7 ? 5 : 10;
  ticks.step = factor * magnitude;
  if (!std::isfinite(ticks.step) || ticks.step <= 0) return ticks;
  // Each tick is a whole multiple of the step, computed afresh, so that no
  // error piles up from one tick to the next.
  // A bound that is itself a multiple, up to rounding, is a tick.
  const double first = std::ceil(low / ticks.step - 1e-9);
  const double last = std::floor(high / ticks.step + 1e-9);
  for (double k = first; k <= last && ticks.values.size() < 1000; ++k) {
    double value = k * ticks.step;
    if (std::fabs(value) < ticks.step * 1e-9) value = 0.0;
    // Near the smallest doubles two multiples can round to one value.
    if (ticks.values.empty() || value > ticks.values.back()) ticks.values.push_back(value);
  }
  return ticks;
}

Ticks fittingTicks(double low, double high, double pixels, int wanted, const std::function<double(double)>& labelWidth) {
  if (!std::isfinite(low) || !std::isfinite(high) || !(low < high)) return {};
  // Centred under their ticks, with a gap between two in the same row.
  const auto fits = [&](const Ticks& ticks, int rows) {
    for (std::size_t i = std::size_t(rows); i < ticks.values.size(); ++i) {
      const double apart = fractionOf(ticks.values[i], low, high) * pixels -
                           fractionOf(ticks.values[i - std::size_t(rows)], low, high) * pixels;
      if (apart < (labelWidth(ticks.values[i]) + labelWidth(ticks.values[i - std::size_t(rows)])) / 2 + 8) return false;
    }
    return true;
  };
  for (const int rows : {1, 2}) {
    for (int count = std::max(3, wanted); count >= 1; --count) {
      Ticks ticks = niceTicks(low, high, count);
      if (ticks.values.size() < 3) break;
      if (fits(ticks, rows)) {
        ticks.rows = rows;
        return ticks;
      }
    }
  }
  // The ends and the middle, their labels in two rows.
  Ticks ends;
  ends.step = high / 2 - low / 2;
  ends.values = {low, along(low, high, 0.5), high};
  ends.rows = 2;
  return ends;
}

namespace {

// Whether a pole lies between two samples that jump across zero by more
// than `span`: the interval is halved towards the change of sign until the
// jump is within the span (a steep but continuous stretch), or a value
// falls outside the two it lies between, or fails (a pole).
bool pole(Point a, Point b, double span, const std::function<std::optional<double>(double)>& at) {
  if ((a.y < 0) == (b.y < 0) || std::fabs(b.y - a.y) <= span) return false;
  for (int halvings = 0; halvings < 40; ++halvings) {
    const double x = (a.x + b.x) / 2;
    if (x == a.x || x == b.x) break;
    const std::optional<double> y = at(x);
    if (!y || !std::isfinite(*y) || *y < std::min(a.y, b.y) || *y > std::max(a.y, b.y)) return true;
    if ((a.y < 0) != (*y < 0)) {
      b = {x, *y};
    } else {
      a = {x, *y};
    }
    if (std::fabs(b.y - a.y) <= span) return false;
  }
  // Down to neighbouring doubles and still apart by more than the span.
  return true;
}

}  // namespace

std::vector<std::vector<Point>> runs(const std::vector<Point>& samples, double span,
                                     const std::function<std::optional<double>(double)>& at) {
  std::vector<std::vector<Point>> result;
  std::vector<Point> run;
  const auto close = [&] {
    if (!run.empty()) result.push_back(std::move(run));
    run.clear();
  };
  for (const Point& point : samples) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
      close();
      continue;
    }
    if (!run.empty() && pole(run.back(), point, span, at)) close();
    run.push_back(point);
  }
  close();
  return result;
}

Range visibleRange(const std::vector<std::vector<Point>>& curves) {
  std::vector<double> ys;
  for (const auto& run : curves) {
    for (const Point& point : run) ys.push_back(point.y);
  }
  if (ys.empty()) return {-1, 1};
  std::sort(ys.begin(), ys.end());
  double low = ys.front();
  double high = ys.back();
  // Near a pole a few values dwarf all the others: most values decide.
  const auto at = [&](double share) { return ys[static_cast<std::size_t>(share * double(ys.size() - 1))]; };
  const double lowShare = at(0.02);
  const double highShare = at(0.98);
  // Widths in halves, which cannot overflow.
  if (high / 2 - low / 2 > 10 * (highShare / 2 - lowShare / 2)) {
    low = lowShare;
    high = highShare;
  }
  const auto finite = [](double y) {
    return std::clamp(y, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
  };
  if (!(high / 2 - low / 2 > 0.5e-12 * std::max(1.0, std::fabs(low)))) {
    const double around = std::max(1.0, std::fabs(low) * 0.1);
    return {finite(low - around), finite(high + around)};
  }
  const double margin = (high / 2 - low / 2) * 0.1;
  return {finite(low - margin), finite(high + margin)};
}

namespace {

// Of the candidates, the first that hides the fewest points.
Box leastHiding(const std::vector<Box>& candidates, const std::vector<Point>& points) {
  std::size_t best = 0;
  std::size_t fewest = std::numeric_limits<std::size_t>::max();
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto hidden = std::size_t(
        std::count_if(points.begin(), points.end(), [&](Point p) { return candidates[i].contains(p); }));
    if (hidden < fewest) {
      fewest = hidden;
      best = i;
    }
  }
  return candidates.at(best);
}

}  // namespace

Box plotArea(const Box& bounds, double labelWidth, double lineHeight) {
  const double left = labelWidth + 8;
  return {bounds.left + left, bounds.top + 8, std::max(10.0, bounds.width - left - 12),
          std::max(10.0, bounds.height - 2 * lineHeight - 18)};
}

int xTicksWanted(double width) { return std::max(3, int(width / 90)); }
int yTicksWanted(double height) { return std::max(3, int(height / 45)); }

Size legendSize(double labelWidth, double rowHeight, std::size_t curves) {
  return {labelWidth + 34, rowHeight * double(curves) + 6};
}

Size readoutSize(double textWidth, double lineHeight, std::size_t lines) {
  return {textWidth + 12, lineHeight * double(lines) + 8};
}

Box legendBox(const Box& area, double width, double height, const std::vector<Point>& curves) {
  constexpr double inset = 6;
  const double left = area.left + inset;
  const double right = area.left + area.width - inset - width;
  const double centre = area.left + (area.width - width) / 2;
  const double top = area.top + inset;
  const double bottom = area.top + area.height - inset - height;
  const double middle = area.top + (area.height - height) / 2;
  // The corners first, then the middles of the edges.
  return leastHiding({{right, top, width, height},
                      {left, top, width, height},
                      {right, bottom, width, height},
                      {left, bottom, width, height},
                      {centre, top, width, height},
                      {centre, bottom, width, height},
                      {right, middle, width, height},
                      {left, middle, width, height}},
                     curves);
}

Box readoutBox(const Box& area, Point pointer, double width, double height, const std::vector<Point>& curves) {
  constexpr double gap = 12;
  const double areaRight = area.left + area.width;
  const double areaBottom = area.top + area.height;
  // The side with more room first; a side without room is not offered.
  const double rightOf = pointer.x + gap;
  const double leftOf = pointer.x - gap - width;
  std::vector<double> sides;
  const bool rightFirst = areaRight - pointer.x >= pointer.x - area.left;
  for (const double side : rightFirst ? std::vector<double>{rightOf, leftOf} : std::vector<double>{leftOf, rightOf}) {
    if (side >= area.left && side + width <= areaRight) sides.push_back(side);
  }
  if (sides.empty()) sides.push_back(rightFirst ? std::max(area.left, areaRight - width) : area.left);
  const double lowest = std::max(area.top, areaBottom - height);
  const double tops[] = {std::clamp(pointer.y - height / 2, area.top, lowest), area.top + 2,
                         std::max(area.top, areaBottom - height - 2)};
  std::vector<Box> candidates;
  for (const double side : sides) {
    for (const double top : tops) candidates.push_back({side, top, width, height});
  }
  return leastHiding(candidates, curves);
}

std::vector<double> zeroCrossings(const std::vector<std::vector<Point>>& runs) {
  std::vector<double> crossings;
  for (const auto& run : runs) {
    for (std::size_t i = 0; i < run.size(); ++i) {
      const Point& a = run[i];
      if (a.y == 0) {
        if (crossings.empty() || crossings.back() != a.x) crossings.push_back(a.x);
        continue;
      }
      if (i + 1 == run.size()) break;
      const Point& b = run[i + 1];
      if (b.y != 0 && (a.y < 0) != (b.y < 0)) crossings.push_back(a.x + (b.x - a.x) * (a.y / (a.y - b.y)));
    }
  }
  return crossings;
}

std::string describe(double left, double right, double bottom, double top, const std::vector<DescribedCurve>& curves) {
  const auto shown = [](double x) { return script::formatNumber(x); };
  std::string text = "x from " + shown(left) + " to " + shown(right) + ", y from " + shown(bottom) + " to " + shown(top) + ".";
  for (const DescribedCurve& curve : curves) {
    if (curve.runs->empty()) {
      text += " " + curve.label + " gives no number here.";
      continue;
    }
    const std::vector<double> zeros = zeroCrossings(*curve.runs);
    if (zeros.empty()) {
      text += " " + curve.label + " does not cross zero.";
      continue;
    }
    constexpr std::size_t listed = 8;
    std::string list;
    for (std::size_t i = 0; i < std::min(listed, zeros.size()); ++i) {
      const double zero = std::fabs(zeros[i]) < 1e-12 * (right - left) ? 0.0 : zeros[i];
      char digits[32];
      std::snprintf(digits, sizeof digits, "%.3g", zero);
      // The program may run in a locale with a decimal comma.
      std::replace(std::begin(digits), std::end(digits), ',', '.');
      if (i > 0) list += ", ";
      list += digits;
    }
    if (zeros.size() > listed) list += " and " + std::to_string(zeros.size() - listed) + " more";
    text += " " + curve.label + " crosses zero near " + list + ".";
  }
  return text;
}

}  // namespace plot
