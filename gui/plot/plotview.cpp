// SPDX-License-Identifier: MIT
#include "gui/plot/plotview.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSvgGenerator>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "script/runtime/format.h"

namespace {

QRectF toRect(const plot::Box& box) { return QRectF(box.left, box.top, box.width, box.height); }

// A number as the console shows it.
QString shown(double x) { return QString::fromStdString(script::formatNumber(x)); }

// Pixel coordinates far outside the widget are drawn as if just outside
// it: the painter's coordinates must stay far from overflowing.
double clampPixel(double pixel) { return std::clamp(pixel, -1e5, 1e5); }

// Marks a sample without a y; a NaN can travel among ordinary doubles.
constexpr double noNumber = std::numeric_limits<double>::quiet_NaN();

}  // namespace

PlotView::PlotView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("plotView"));
  // Without tracking, move events would arrive only while a button is held, and the read-out under
  // the pointer would not follow it.
  setMouseTracking(true);
  // A click or drag on the plot leaves the keyboard in the field being typed in.
  setFocusPolicy(Qt::NoFocus);
  setMinimumSize(160, 120);
  setAccessibleName(tr("Plot"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  later_.setSingleShot(true);
  // A zero interval fires once the events already waiting are handled, so a long pass lets input
  // in between its slices.
  later_.setInterval(0);
  connect(&later_, &QTimer::timeout, this, &PlotView::resampleSome);
}

void PlotView::setCurves(const QStringList& labels, const QList<QColor>& colors) {
  curves_.clear();
  // A curve without a matching colour is drawn blue. Its runs stay empty until the next resample.
  for (qsizetype i = 0; i < labels.size(); ++i) curves_.push_back({labels[i], colors.value(i, Qt::blue), {}});
}

// Only stores the range to return to; the view itself moves there in resetView.
void PlotView::setRange(double from, double to) {
  from_ = from;
  to_ = to;
}

void PlotView::resetView() {
  left_ = from_;
  right_ = to_;
  // Sampled once unsplit to find the y range, then split at the poles that
  // range shows.
  moved_ = false;
  // Infinite ends make top_ - bottom_ infinite, and that is the height resampleCurve hands to
  // plot::runs in the first pass.
  bottom_ = -std::numeric_limits<double>::infinity();
  top_ = std::numeric_limits<double>::infinity();
  resample();
  fitY();
  // The first pass split the runs for an infinite height, so they are made again for the height
  // just found.
  resample();
}

// Works from the runs already sampled, so a resample must come first.
void PlotView::fitY() {
  std::vector<std::vector<plot::Point>> all;
  for (const Curve& curve : curves_) all.insert(all.end(), curve.runs.begin(), curve.runs.end());
  const plot::Range range = plot::visibleRange(all);
  bottom_ = range.low;
  top_ = range.high;
}

std::vector<double> PlotView::sampledXs() const {
  std::vector<double> xs(plot::samples);
  // Dividing by samples - 1 puts the first x at left_ and the last at right_; five samples would
  // lie at 0, 0.25, 0.5, 0.75 and 1 of the way.
  for (int i = 0; i < plot::samples; ++i) xs[std::size_t(i)] = plot::along(left_, right_, double(i) / (plot::samples - 1));
  return xs;
}

void PlotView::resampleCurve(int c, const std::vector<double>& xs) {
  const std::vector<double> ys = sampler_(c, xs);
  std::vector<plot::Point> points(xs.size());
  // If the sampler returns fewer values than asked for, the rest count as having no number.
  for (std::size_t i = 0; i < xs.size(); ++i) points[i] = {xs[i], i < ys.size() ? ys[i] : noNumber};
  // Lets plot::runs ask for the curve between the sampled points, one x at a time. Infinity counts
  // as no value here, just like NaN.
  const auto at = [this, c](double x) -> std::optional<double> {
    const std::vector<double> y = sampler_(c, {x});
    if (y.empty() || !std::isfinite(y.front())) return std::nullopt;
    return y.front();
  };
  curves_[std::size_t(c)].runs = plot::runs(points, top_ - bottom_, at);
}

// Samples every curve before returning, for changes the user should see at once. It doesn't emit
// resampled, which belongs to the deferred pass.
void PlotView::resample() {
  // A deferred pass still under way is dropped, since this one covers all of its curves.
  later_.stop();
  nextCurve_ = -1;
  if (sampler_) {
    const std::vector<double> xs = sampledXs();
    for (int c = 0; c < int(curves_.size()); ++c) resampleCurve(c, xs);
  }
  describe();
  update();
}

void PlotView::resampleLater() {
  // Starts over even in the middle of a pass, because curves already done may be out of date
  // again. A timer that is waiting is left alone.
  nextCurve_ = 0;
  if (!later_.isActive()) later_.start();
}

// As many curves as take a fiftieth of a second, then back to the event
// loop.
void PlotView::resampleSome() {
  if (nextCurve_ < 0) return;
  if (sampler_) {
    const std::vector<double> xs = sampledXs();
    // The time is checked between curves, not within one, so a slow curve is finished even if it
    // takes more than 20 ms.
    QElapsedTimer slice;
    slice.start();
    while (nextCurve_ < int(curves_.size()) && slice.elapsed() < 20) resampleCurve(nextCurve_++, xs);
  } else {
    // With nothing to sample the pass counts as complete and goes on to its end below.
    nextCurve_ = int(curves_.size());
  }
  // Each slice is shown as it comes, so for a moment new curves stand beside curves not yet
  // redone.
  update();
  if (nextCurve_ < int(curves_.size())) {
    later_.start();
    return;
  }
  nextCurve_ = -1;
  // Until the user moves the view, y follows what the curves now show.
  if (!moved_) {
    const double bottom = bottom_;
    const double top = top_;
    fitY();
    // The height decides where the runs are split, so a changed y range needs the curves sampled
    // once more; an unchanged one spares that work.
    if (bottom_ != bottom || top_ != top) resample();
  }
  describe();
  // Sent last, so that listeners find the final runs and ranges.
  emit resampled();
}

// Says what the picture shows: the ranges, and where each curve crosses
// zero, roughly.
void PlotView::describe() {
  std::vector<plot::DescribedCurve> described;
  // The entries point at the runs inside curves_, so they hold only as long as curves_ isn't
  // changed.
  for (const Curve& curve : curves_) described.push_back({curve.label.toStdString(), &curve.runs});
  const QString text = QString::fromStdString(plot::describe(left_, right_, bottom_, top_, described));
  // An unchanged text is not announced again, which keeps repeated passes from disturbing a screen
  // reader.
  if (text == accessibleDescription()) return;
  setAccessibleDescription(text);
  QAccessibleEvent event(this, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&event);
}

QRectF PlotView::plotArea(const QRect& bounds) const {
  // The margins follow the font: the width of a sample number makes room for the y labels, the
  // line height for the x labels.
  const QFontMetrics metrics(font());
  return toRect(plot::plotArea({double(bounds.left()), double(bounds.top()), double(bounds.width()), double(bounds.height())},
                               metrics.horizontalAdvance(QStringLiteral("-0.00000")), metrics.height()));
}

// Draws for the widget, the image and the SVG alike, laid out within bounds. Exports pass
// withHover as false, so the read-out never ends up in a file.
void PlotView::paint(QPainter& painter, const QRect& bounds, bool withHover) const {
  painter.fillRect(bounds, palette().color(QPalette::Base));
  const QRectF area = plotArea(bounds);
  // Written as !(a < b) so that a NaN end is caught as well as an empty range. Only the background
  // is painted then, as the scales below would have no meaning.
  if (!(left_ < right_) || !(bottom_ < top_) || !std::isfinite(left_) || !std::isfinite(right_) ||
      !std::isfinite(bottom_) || !std::isfinite(top_)) {
    return;
  }
  // With the area's left at 50, a width of 400 and a view from -10 to 10, x = 5 lies at 0.75 of
  // the way, at pixel 350. The y scale is measured up from the bottom, as pixels count downwards.
  const auto toX = [&](double x) { return clampPixel(area.left() + plot::fractionOf(x, left_, right_) * area.width()); };
  const auto toY = [&](double y) { return clampPixel(area.bottom() - plot::fractionOf(y, bottom_, top_) * area.height()); };
  const QColor text = palette().color(QPalette::Text);
  QColor grid = text;
  grid.setAlpha(35);
  QColor axis = text;
  axis.setAlpha(150);
  const QFontMetrics metrics(font());

  // Labels on the x axis compete for width, so each is measured; on the y axis only their height
  // matters.
  const plot::Ticks xTicks = plot::fittingTicks(left_, right_, area.width(), plot::xTicksWanted(area.width()),
                                                [&](double x) { return double(metrics.horizontalAdvance(shown(x))); });
  const plot::Ticks yTicks = plot::fittingTicks(bottom_, top_, area.height(), plot::yTicksWanted(area.height()),
                                                [&](double) { return double(metrics.height()); });
  painter.setPen(QPen(grid, 1));
  for (const double x : xTicks.values) painter.drawLine(QPointF(toX(x), area.top()), QPointF(toX(x), area.bottom()));
  for (const double y : yTicks.values) painter.drawLine(QPointF(area.left(), toY(y)), QPointF(area.right(), toY(y)));
  painter.setPen(QPen(axis, 1));
  painter.drawRect(area);
  // Zero must lie strictly inside the view; at an edge the frame already runs there.
  if (left_ < 0 && right_ > 0) painter.drawLine(QPointF(toX(0), area.top()), QPointF(toX(0), area.bottom()));
  if (bottom_ < 0 && top_ > 0) painter.drawLine(QPointF(area.left(), toY(0)), QPointF(area.right(), toY(0)));
  painter.setPen(text);
  for (std::size_t i = 0; i < xTicks.values.size(); ++i) {
    const QString label = shown(xTicks.values[i]);
    const double w = metrics.horizontalAdvance(label);
    // Crowded labels take turns between rows: with two rows, labels 0, 2 and 4 go in the first and
    // 1, 3 and 5 in the second.
    const double row = double(int(i) % xTicks.rows) * metrics.height();
    painter.drawText(QPointF(toX(xTicks.values[i]) - w / 2, area.bottom() + metrics.ascent() + 4 + row), label);
  }
  for (const double y : yTicks.values) {
    const QString label = shown(y);
    // drawText takes the baseline, so half the ascent is added to centre the digits on their grid
    // line.
    painter.drawText(QPointF(area.left() - metrics.horizontalAdvance(label) - 5, toY(y) + metrics.ascent() / 2.0 - 1),
                     label);
  }

  // The curves' points in pixels: the legend and the read-out keep off them.
  std::vector<plot::Point> drawn;
  for (const Curve& curve : curves_) {
    for (const auto& run : curve.runs) {
      for (const plot::Point& point : run) drawn.push_back({toX(point.x), toY(point.y)});
    }
  }
  const plot::Box plotBox{area.left(), area.top(), area.width(), area.height()};

  // The clip and the smoothing are for the curves alone; restore lifts both, as the read-out may
  // reach outside the area.
  painter.save();
  painter.setClipRect(area);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Curve& curve : curves_) {
    painter.setPen(QPen(curve.color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const auto& run : curve.runs) {
      QPolygonF line;
      line.reserve(qsizetype(run.size()));
      for (const plot::Point& point : run) line << QPointF(toX(point.x), toY(point.y));
      // A polyline needs two points to show anything, so a lone point is drawn as a dot by the
      // round pen.
      if (line.size() == 1) {
        painter.drawPoint(line.front());
      } else {
        painter.drawPolyline(line);
      }
    }
  }
  painter.restore();

  // The legend, in the corner where it hides the least of the curves.
  if (!curves_.empty()) {
    int legendWidth = 0;
    for (const Curve& curve : curves_) legendWidth = std::max(legendWidth, metrics.horizontalAdvance(curve.label));
    const double rowHeight = metrics.height() + 2;
    const plot::Size size = plot::legendSize(legendWidth, rowHeight, curves_.size());
    const QRectF legend = toRect(plot::legendBox(plotBox, size.width, size.height, drawn));
    QColor back = palette().color(QPalette::Base);
    back.setAlpha(220);
    painter.fillRect(legend, back);
    for (std::size_t i = 0; i < curves_.size(); ++i) {
      const double y = legend.top() + 3 + rowHeight * double(i) + rowHeight / 2;
      painter.setPen(QPen(curves_[i].color, 2));
      painter.drawLine(QPointF(legend.left() + 5, y), QPointF(legend.left() + 23, y));
      painter.setPen(text);
      painter.drawText(QPointF(legend.left() + 28, y + metrics.ascent() / 2.0 - 1), curves_[i].label);
    }
  }

  // Under the pointer: x, and each curve's y there, as the console shows
  // numbers.
  if (withHover && hover_ && area.contains(*hover_) && sampler_) {
    // The inverse of toX: pixel 350 in an area of width 400 starting at 50 gives 0.75, which is x
    // = 5 in a view from -10 to 10.
    const double x = plot::along(left_, right_, (hover_->x() - area.left()) / area.width());
    QStringList lines{QStringLiteral("x = ") + shown(x)};
    for (int c = 0; c < int(curves_.size()); ++c) {
      const std::vector<double> y = sampler_(c, {x});
      lines << curves_[std::size_t(c)].label + QStringLiteral(" = ") +
                   (y.empty() || std::isnan(y.front()) ? tr("no number") : shown(y.front()));
    }
    QColor line = text;
    line.setAlpha(90);
    painter.setPen(QPen(line, 1, Qt::DashLine));
    painter.drawLine(QPointF(hover_->x(), area.top()), QPointF(hover_->x(), area.bottom()));
    int boxWidth = 0;
    for (const QString& row : lines) boxWidth = std::max(boxWidth, metrics.horizontalAdvance(row));
    // Beside the pointer, where it hides the least of the curves; over the
    // axis labels if the plot itself has no room beside the pointer.
    const plot::Size size = plot::readoutSize(boxWidth, metrics.height(), std::size_t(lines.size()));
    const plot::Box whole{double(bounds.left()), double(bounds.top()), double(bounds.width()), double(bounds.height())};
    const QRectF box = toRect(plot::readoutBox(whole, {hover_->x(), hover_->y()}, size.width, size.height, drawn));
    QColor back = palette().color(QPalette::Base);
    back.setAlpha(200);
    painter.fillRect(box, back);
    painter.setPen(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
      painter.drawText(QPointF(box.left() + 6, box.top() + 4 + metrics.ascent() + metrics.height() * double(i)), lines[i]);
    }
  }
}

void PlotView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, rect(), true);
}

QImage PlotView::image(const QSize& size, qreal scale) const {
  // At scale 2 a size of 400 by 300 gives 800 by 600 real pixels, while the device pixel ratio
  // lets paint go on working in 400 by 300.
  QImage picture(size * scale, QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(scale);
  QPainter painter(&picture);
  paint(painter, QRect(QPoint(), size), false);
  return picture;
}

// Returns an empty string on success, otherwise a message naming the file.
QString PlotView::exportTo(const QString& path, const QSize& pixels) const {
  const QString name = QFileInfo(path).fileName();
  if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(size());
    generator.setViewBox(QRect(QPoint(), size()));
    generator.setTitle(tr("Brantel Calc plot"));
    generator.setDescription(accessibleDescription());
    QPainter painter;
    if (!painter.begin(&generator)) return tr("%1 cannot be written.").arg(name);
    paint(painter, QRect(QPoint(), size()), false);
    // The drawing must be ended before the file's size is read, as that completes the output. A
    // file that is missing or empty then counts as failed.
    painter.end();
    return QFileInfo(path).size() > 0 ? QString() : tr("%1 cannot be written.").arg(name);
  }
  // A size of its own: the picture is drawn at that size, the text as on
  // screen; twice the screen's size is the screen's picture, twice as fine.
  const QSize wanted = pixels.isValid() ? pixels : size();
  // For a view of 400 by 300, a wish for 800 by 600 keeps the screen's layout and doubles
  // everything, text included. Any other size, such as 1600 by 1200, is laid out afresh with text
  // of the usual pixel size.
  const bool finer = wanted == size() * 2;
  const QImage picture = finer ? image(size(), 2) : image(wanted);
  return picture.save(path, "PNG") ? QString() : tr("%1 cannot be written.").arg(name);
}

void PlotView::wheelEvent(QWheelEvent* event) {
  const QRectF area = plotArea(rect());
  // An ordinary wheel notch is 120 units; finer devices send fractions of a step.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0 || !area.contains(event->position())) return;
  // One step forward shrinks the ranges to 0.8 of their size, one step back widens them to 1.25.
  const double factor = std::pow(0.8, steps);
  const double x = plot::along(left_, right_, (event->position().x() - area.left()) / area.width());
  const double y = plot::along(bottom_, top_, (area.bottom() - event->position().y()) / area.height());
  // The point under the pointer stays put: in a view from 0 to 10 with x = 4 and a factor of 0.8,
  // the new ends are 0.8 and 8.8, and 4 is still 0.4 of the way across.
  const double newLeft = x - (x - left_) * factor;
  const double newRight = x + (right_ - x) * factor;
  const double newBottom = y - (y - bottom_) * factor;
  const double newTop = y + (top_ - y) * factor;
  // Not past what doubles can tell apart, nor past what they can hold.
  const auto usable = [](double low, double high) {
    // Comparing halves keeps the difference from overflowing. The limit is relative: near 1000, a
    // range narrower than about 1e-9 is refused.
    return std::isfinite(low) && std::isfinite(high) && high / 2 - low / 2 > 0.5e-12 * std::max(std::fabs(low), std::fabs(high));
  };
  // Both ranges are checked before either is stored, so a refused zoom leaves the view wholly
  // unchanged.
  if (!usable(newLeft, newRight) || !usable(newBottom, newTop)) return;
  // From here on a deferred pass no longer refits y, until resetView clears the flag.
  moved_ = true;
  left_ = newLeft;
  right_ = newRight;
  bottom_ = newBottom;
  top_ = newTop;
  resample();
  event->accept();
}

void PlotView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragFrom_ = event->position();
}

void PlotView::mouseMoveEvent(QMouseEvent* event) {
  hover_ = event->position();
  if (!dragFrom_) {
    update();
    return;
  }
  const QRectF area = plotArea(rect());
  const QPointF moved = event->position() - *dragFrom_;
  // The start moves along with the pointer, so each event pans by the latest step alone and not by
  // the whole drag.
  dragFrom_ = event->position();
  // In halves, so that a range wider than the largest double still pans.
  const double dx = -moved.x() / area.width() * (right_ / 2 - left_ / 2) * 2;
  // The sign is opposite to dx because pixels count downwards: dragging down brings larger y
  // values into view, dragging right brings smaller x values.
  const double dy = moved.y() / area.height() * (top_ / 2 - bottom_ / 2) * 2;
  const double ends[] = {left_ + dx, right_ + dx, bottom_ + dy, top_ + dy};
  // A pan that would push an end past the largest double is dropped, with all four ends left as
  // they were.
  if (!std::all_of(std::begin(ends), std::end(ends), [](double end) { return std::isfinite(end); })) return;
  moved_ = true;
  left_ = ends[0];
  right_ = ends[1];
  bottom_ = ends[2];
  top_ = ends[3];
  resample();
}

// The release of any button ends the drag.
void PlotView::mouseReleaseEvent(QMouseEvent*) { dragFrom_.reset(); }

void PlotView::mouseDoubleClickEvent(QMouseEvent*) { resetView(); }

// Without this the read-out would stay at the last position after the pointer has left.
void PlotView::leaveEvent(QEvent*) {
  hover_.reset();
  update();
}
