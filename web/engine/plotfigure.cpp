// SPDX-License-Identifier: MIT
#include "web/engine/plotfigure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "frontend/plotmath.h"
#include "script/interpreter/interpreter.h"
#include "script/runtime/format.h"
#include "script/scanner/encoding.h"
#include "web/engine/json.h"

namespace web {
namespace {

// Lays a plot out in pixels and writes it as one JSON object. The ends of the range are evaluated
// first, and an unusable range returns early with just an error. Otherwise the curves are sampled
// twice at the same x positions: the first pass yields the y range, the second uses its height to
// split the curves into runs. Axes, curves and legend then share one plot area, the legend coming
// last because its placement takes the points already drawn.
constexpr double noNumber = std::numeric_limits<double>::quiet_NaN();

// A pixel coordinate with one decimal, whatever the locale.
std::string pixel(double value) {
  char text[32];
  // The clamp bounds the length of the text too: the longest finite result, -100000.0, has nine
  // characters and fits the buffer.
  std::snprintf(text, sizeof text, "%.1f", std::clamp(value, -1e5, 1e5));
  // snprintf follows the locale's decimal mark. A comma would turn 12,5 into two elements of a
  // JSON array.
  std::replace(std::begin(text), std::end(text), ',', '.');
  return text;
}

// Evaluates the typed text through the interpreter's preview. No outcome, an outcome without a
// number, and an infinite or NaN result all come back as nullopt, so callers have a single failure
// to test.
std::optional<double> numberOf(script::Interpreter& interpreter, const std::string& typed) {
  const std::optional<script::Outcome> shown = interpreter.preview(script::toSource(typed));
  if (!shown || !shown->number || !std::isfinite(*shown->number)) return std::nullopt;
  return *shown->number;
}

// The label keeps the expression as typed, while source is its converted form for the interpreter.
// Each resampling replaces the runs; error is filled only for a curve left without any.
struct Curve {
  std::string label;
  std::string color;
  std::string source;
  std::vector<std::vector<plot::Point>> runs;
  std::string error;
};

}  // namespace

std::string plotFigure(script::Interpreter& interpreter, const frontend::sessionfile::Plot& plot, const FigureSize& size) {
  Json json;
  json.beginObject();
  const std::optional<double> from = numberOf(interpreter, plot.from);
  const std::optional<double> to = numberOf(interpreter, plot.to);
  // Equal ends are refused along with reversed ones, so everything below can count on a range
  // wider than zero.
  if (!from || !to || !(*from < *to)) {
    json.key("error").string("The range needs two numbers, the first smaller.").endObject();
    return json.take();
  }
  const double left = *from;
  const double right = *to;
  const std::string variable = script::toSource(plot.variable);
  std::vector<double> xs(plot::samples);
  // Dividing by one less than the count puts a sample on both ends: five samples would sit at
  // fractions 0, 0.25, 0.5, 0.75 and 1.
  for (int i = 0; i < plot::samples; ++i) xs[std::size_t(i)] = plot::along(left, right, double(i) / (plot::samples - 1));

  std::vector<Curve> curves;
  for (std::size_t i = 0; i < plot.curves.size(); ++i) {
    const auto& typed = plot.curves[i];
    // The palette repeats once the curves outnumber it. A curve with its own color still uses up
    // its position, so choosing one does not shift the colors of the others.
    const char* free = plot::curveColors[i % plot::curveColors.size()];
    curves.push_back({typed.expression, typed.color.empty() ? free : typed.color, script::toSource(typed.expression), {}, {}});
  }
  const auto sampled = [&](const Curve& curve, std::span<const double> at) {
    // Sized by the positions asked for, so the one-point caller below can take front() whatever
    // the outcome was.
    std::vector<double> ys(at.size(), noNumber);
    const std::vector<script::Outcome> outcomes = interpreter.sample(curve.source, variable, at);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      if (!outcomes[i].failed && outcomes[i].number) ys[i] = *outcomes[i].number;
    }
    return ys;
  };
  // Sampled once unsplit to find the y range, then split at the poles that
  // range shows.
  const auto resample = [&](double span) {
    for (Curve& curve : curves) {
      const std::vector<double> ys = sampled(curve, xs);
      std::vector<plot::Point> points(xs.size());
      for (std::size_t i = 0; i < xs.size(); ++i) points[i] = {xs[i], ys[i]};
      // Lets plot::runs evaluate the curve at an x of its own choosing, one point per call, with a
      // non-finite y reported as no value.
      const auto at = [&](double x) -> std::optional<double> {
        const double one[] = {x};
        const double y = sampled(curve, one).front();
        if (!std::isfinite(y)) return std::nullopt;
        return y;
      };
      curve.runs = plot::runs(points, span, at);
    }
  };
  // No y range is known yet, hence the infinite span. This pass's runs serve only to find the
  // range; the second call replaces them with the ones that are drawn.
  resample(std::numeric_limits<double>::infinity());
  std::vector<std::vector<plot::Point>> all;
  for (const Curve& curve : curves) all.insert(all.end(), curve.runs.begin(), curve.runs.end());
  const plot::Range range = plot::visibleRange(all);
  const double bottom = range.low;
  const double top = range.high;
  resample(top - bottom);

  // A curve that gives no number in the view says why, as the console would.
  for (Curve& curve : curves) {
    // A blank expression also ends up here without runs, but keeps its error empty.
    if (!curve.runs.empty() || curve.label.find_first_not_of(" \t") == std::string::npos) continue;
    // One probe at the middle speaks for the whole range: from 0 to 10 it evaluates at 5. If that
    // point does not fail, the general message is used.
    const double middle[] = {plot::along(left, right, 0.5)};
    const script::Outcome probe = interpreter.sample(curve.source, variable, middle).front();
    curve.error = probe.failed ? script::latin1ToUtf8(probe.text) : "No number in this range";
  }

  // The area inside the axes' labels, as the window lays it out.
  const plot::Box area = plot::plotArea({0, 0, size.width, size.height}, size.charWidth * 8, size.lineHeight);
  const auto toX = [&](double x) { return area.left + plot::fractionOf(x, left, right) * area.width; };
  // Pixel rows grow downwards, so the fraction is taken off the lower edge: in an area with top 10
  // and height 200, a y a quarter of the way up lands at 160.
  const auto toY = [&](double y) { return area.top + area.height - plot::fractionOf(y, bottom, top) * area.height; };
  json.key("error").string("");
  json.key("area").beginObject();
  json.key("left").raw(pixel(area.left)).key("top").raw(pixel(area.top));
  json.key("width").raw(pixel(area.width)).key("height").raw(pixel(area.height)).endObject();

  const auto label = [](double x) { return script::formatNumber(x); };
  // Along this axis a label takes up its text's width, so each candidate is formatted to be
  // measured. On the y axis the line height serves for every label.
  const plot::Ticks xTicks = plot::fittingTicks(left, right, area.width, plot::xTicksWanted(area.width), [&](double x) {
    return size.charWidth * double(label(x).size());
  });
  const plot::Ticks yTicks = plot::fittingTicks(bottom, top, area.height, plot::yTicksWanted(area.height),
                                                [&](double) { return size.lineHeight; });
  json.key("x").beginArray();
  for (std::size_t i = 0; i < xTicks.values.size(); ++i) {
    json.beginObject().key("at").raw(pixel(toX(xTicks.values[i]))).key("label").string(label(xTicks.values[i]));
    // With two rows the labels alternate, ticks 0, 1, 2, 3 going to rows 0, 1, 0, 1.
    json.key("row").number(xTicks.rows == 2 ? i % 2 : 0).endObject();
  }
  json.endArray().key("y").beginArray();
  for (const double y : yTicks.values) {
    json.beginObject().key("at").raw(pixel(toY(y))).key("label").string(label(y)).key("row").number(0).endObject();
  }
  json.endArray();

  std::vector<plot::Point> drawn;
  json.key("curves").beginArray();
  for (const Curve& curve : curves) {
    json.beginObject().key("label").string(curve.label).key("color").string(curve.color).key("error").string(curve.error);
    json.key("runs").beginArray();
    for (const auto& run : curve.runs) {
      json.beginArray();
      for (const plot::Point& point : run) {
        const double x = toX(point.x);
        const double y = toY(point.y);
        json.raw(pixel(x)).raw(pixel(y));
        // The legend gets the positions before pixel() rounds and clamps them for the JSON.
        drawn.push_back({x, y});
      }
      json.endArray();
    }
    json.endArray().endObject();
  }
  json.endArray();

  double legendWidth = 0;
  // The longest label decides: at 7 pixels a character, ASCII labels of 3 and 10 characters give
  // 70.
  for (const Curve& curve : curves) legendWidth = std::max(legendWidth, size.charWidth * double(curve.label.size()));
  const double rowHeight = size.lineHeight + 2;
  const plot::Size legendSize = plot::legendSize(legendWidth, rowHeight, curves.size());
  const plot::Box legend = plot::legendBox(area, legendSize.width, legendSize.height, drawn);
  json.key("legend").beginObject();
  json.key("left").raw(pixel(legend.left)).key("top").raw(pixel(legend.top));
  json.key("width").raw(pixel(legend.width)).key("height").raw(pixel(legend.height)).endObject();

  std::vector<plot::DescribedCurve> described;
  // Holds a pointer to the runs, not a copy, so curves must stay in place until describe has
  // returned.
  for (const Curve& curve : curves) described.push_back({curve.label, &curve.runs});
  json.key("description").string(plot::describe(left, right, bottom, top, described));
  json.endObject();
  return json.take();
}

}  // namespace web
