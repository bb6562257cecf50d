// SPDX-License-Identifier: MIT
// The arithmetic of a plot, without widgets: "nice" axis ticks, the
// sampled points split into the runs that lines join, the y range worth
// showing, and where a curve crosses zero.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plot {

// The curves' colours, given in turn: colours that stay apart from each
// other, for most kinds of colour vision too, on light and dark
// backgrounds.
inline constexpr std::array<const char*, 8> curveColors{"#1f77b4", "#d62728", "#2ca02c", "#9467bd",
                                                        "#ff7f0e", "#17becf", "#8c564b", "#e377c2"};

// Ticks from `low` to `high`: the multiples in that range of one step, 1, 2
// or 5 times a power of ten, chosen so that there are about `wanted` of
// them (at least two where the range allows).
struct Ticks {
  double step = 0;
  std::vector<double> values;
  // The labels take one row, or two (every other label on the second)
  // when one row has no room for three.
  int rows = 1;
};
Ticks niceTicks(double low, double high, int wanted);

// Labelled ticks for an axis `pixels` long whose labels are `labelWidth`
// pixels each: at least three at every zoom, at most `wanted` or as many as
// the labels leave room for, and labels in a row never overlap. Where no
// three nice values fit in the range (near the smallest doubles), the ends
// and the middle serve.
Ticks fittingTicks(double low, double high, double pixels, int wanted, const std::function<double(double)>& labelWidth);

// The point a fraction `t` of the way from `low` to `high`, and how far
// `x` lies from `low` towards `high` as a fraction: both finite wherever
// the ends are, even when high - low overflows (-1e308 to 1e308).
double along(double low, double high, double t);
double fractionOf(double x, double low, double high);

struct Point {
  double x;
  double y;
};

// The samples of a curve (y not finite where a sample failed or gave no
// number) split into runs that a line may join. A gap ends a run, and so
// does a pole: a jump across zero beyond `span` (the height shown) that
// stays one when looked at more closely with `at`, as with tan(x) or 1/x.
// A steep but continuous stretch stays joined.
std::vector<std::vector<Point>> runs(const std::vector<Point>& samples, double span,
                                     const std::function<std::optional<double>(double)>& at);

// The y range worth showing for these runs: most of their values, not the
// few near a pole; a flat curve gets a range around its value.
struct Range {
  double low;
  double high;
};
Range visibleRange(const std::vector<std::vector<Point>>& curves);

// A rectangle in pixels, y growing downwards.
struct Box {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  bool contains(Point p) const { return p.x >= left && p.x <= left + width && p.y >= top && p.y <= top + height; }
};

// The figure's layout, the same in every front end. A curve is sampled at
// this many points across the range.
inline constexpr int samples = 1000;
// The plot's area inside `bounds`: room on the left for y labels as wide
// as `labelWidth` (the width of "-0.00000"), and under it for two rows of
// x labels `lineHeight` high (at a deep zoom they take turns).
Box plotArea(const Box& bounds, double labelWidth, double lineHeight);
// How many ticks an axis of that many pixels wants.
int xTicksWanted(double width);
int yTicksWanted(double height);
// The size of a legend whose longest label is `labelWidth` wide, with a
// row `rowHeight` high for each of `curves` (the swatch left of each
// label), and of a read-out of `lines` lines, the longest `textWidth` wide.
struct Size {
  double width;
  double height;
};
Size legendSize(double labelWidth, double rowHeight, std::size_t curves);
Size readoutSize(double textWidth, double lineHeight, std::size_t lines);

// Where a legend `width` by `height` goes in the plot `area`: the corner,
// or else the middle of an edge, that hides the fewest of the curves'
// points (in pixels); top right when none hides any.
Box legendBox(const Box& area, double width, double height, const std::vector<Point>& curves);

// Where the read-out of the values under the pointer goes: beside the
// pointer, never over the column it points at, on the side and at the
// height that hide the fewest of the curves' points.
Box readoutBox(const Box& area, Point pointer, double width, double height, const std::vector<Point>& curves);

// Where the runs cross or touch zero, by linear interpolation.
std::vector<double> zeroCrossings(const std::vector<std::vector<Point>>& runs);

// What a plot shows, in words, for whoever cannot see it: the ranges, and
// where each curve crosses zero, roughly. Each curve is its label (as
// typed, UTF-8) with its runs.
struct DescribedCurve {
  std::string label;
  const std::vector<std::vector<Point>>* runs;
};
std::string describe(double left, double right, double bottom, double top, const std::vector<DescribedCurve>& curves);

}  // namespace plot
