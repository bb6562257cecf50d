// SPDX-License-Identifier: MIT
// The plot itself: curves drawn with QPainter over axes with nice ticks, a
// light grid and a legend. The wheel zooms at the cursor, dragging pans,
// a double click goes back to the whole range; hovering shows x and each
// curve's y as the console shows numbers. It exports as PNG and SVG.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "frontend/plotmath.h"

class PlotView : public QWidget {
  Q_OBJECT

 public:
  // Evaluates curve `curve` at each of `xs`: its y, or NaN where it gives
  // no number.
  using Sampler = std::function<std::vector<double>(int curve, const std::vector<double>& xs)>;

  explicit PlotView(QWidget* parent = nullptr);

  void setSampler(Sampler sampler) { sampler_ = std::move(sampler); }
  // The curves, by their labels and colours; their points come from the
  // sampler when the plot is next drawn.
  void setCurves(const QStringList& labels, const QList<QColor>& colors);
  // The whole range of x, shown again by a double click; y follows the
  // curves there.
  void setRange(double from, double to);
  // Evaluates every curve again over the view (the view moved).
  void resample();
  // The same from the event loop, a few curves at a time, so that an input
  // in a session with hundreds of curves is shown at once and the window
  // keeps answering while the plot catches up (the session changed).
  // resampled() tells when it is done.
  void resampleLater();
  bool resampling() const { return nextCurve_ >= 0; }
  // Back to the whole range, y fitted to the curves; from then on y
  // follows the curves as the session changes them, until the user zooms
  // or pans.
  void resetView();
  bool followsCurves() const { return !moved_; }

  double viewLeft() const { return left_; }
  double viewRight() const { return right_; }
  double viewBottom() const { return bottom_; }
  double viewTop() const { return top_; }
  const std::vector<std::vector<plot::Point>>& runsOf(int curve) const { return curves_.at(curve).runs; }

  // The plot as an image of this size, drawn `scale` times as fine (2 for
  // twice the pixels of the same picture); written to a PNG (at
  // `pixels`, or the size on screen) or SVG file by its extension, with
  // why it failed, or nothing.
  QImage image(const QSize& size, qreal scale = 1) const;
  QString exportTo(const QString& path, const QSize& pixels = QSize()) const;

  QSize sizeHint() const override { return {360, 260}; }

 signals:
  void resampled();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct Curve {
    QString label;
    QColor color;
    std::vector<std::vector<plot::Point>> runs;
  };

  void resampleCurve(int curve, const std::vector<double>& xs);
  std::vector<double> sampledXs() const;
  void resampleSome();
  void paint(QPainter& painter, const QRect& bounds, bool withHover) const;
  QRectF plotArea(const QRect& bounds) const;
  void describe();
  // The y range fitted to the curves as they are.
  void fitY();

  Sampler sampler_;
  std::vector<Curve> curves_;
  double from_ = -10;
  double to_ = 10;
  double left_ = -10;
  double right_ = 10;
  double bottom_ = -1;
  double top_ = 1;
  std::optional<QPointF> dragFrom_;
  std::optional<QPointF> hover_;
  // Whether the user zoomed or panned since the whole range was shown.
  bool moved_ = false;
  // The next curve resampleLater() evaluates, or -1 when none is waiting.
  int nextCurve_ = -1;
  QTimer later_;
};
