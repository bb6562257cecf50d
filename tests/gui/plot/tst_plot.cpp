// SPDX-License-Identifier: MIT
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gui/window/mainwindow.h"
#include "gui/plot/exportsize.h"
#include "frontend/plotmath.h"
#include "gui/plot/plotpanel.h"
#include "gui/plot/plotview.h"
#include "script/interpreter/interpreter.h"

// Tests plotting at three levels: the plain arithmetic in the plot namespace, a PlotPanel bound to
// a script interpreter, and the panel inside the main window. The arithmetic tests pass sampled
// functions or ranges straight in and compare ticks, boxes, runs and zeros. The panel tests set
// the expression and range fields, call replot, and read the outcome from the view's runs, bounds,
// error labels and exported pictures. When the session changes, refresh may leave evaluation to
// the event loop, so those tests wait for resampling to end before they read the view. The
// metatype declaration lets a vector of doubles be a column of test data.
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// Samples f at `count` evenly spaced points from `low` to `high`.
std::vector<plot::Point> sampled(const std::function<double(double)>& f, double low, double high, int count) {
  std::vector<plot::Point> points;
  for (int i = 0; i < count; ++i) {
    // Needs a count of at least 2, since it divides by count - 1. Both ends are included: 1001
    // points from -7 to 7 lie 0.014 apart, and the one with i = 500 is exactly 0.
    const double x = low + (high - low) * i / (count - 1);
    points.push_back({x, f(x)});
  }
  return points;
}

// Whether the image has a pixel close to `color`.
bool shows(const QImage& image, const QColor& color) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // The differences of the three channels are added up, so a total below 30 allows for slight
      // blending at the edges of a line. The alpha check keeps nearly transparent pixels from
      // counting, whatever colour they hold.
      if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
              std::abs(pixel.blue() - color.blue()) < 30 && pixel.alpha() > 200) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

class TestPlot : public QObject {
  Q_OBJECT

 private slots:
  void ticksAreOneTwoOrFiveTimesAPowerOfTen_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<double>("step");
    QTest::addColumn<std::vector<double>>("values");
    QTest::newRow("tens") << 0.0 << 10.0 << 5 << 2.0 << std::vector<double>{0, 2, 4, 6, 8, 10};
    QTest::newRow("around zero") << -1.0 << 1.0 << 4 << 0.5 << std::vector<double>{-1, -0.5, 0, 0.5, 1};
    // The ends are no multiples of the step. The width of 19 over 4 wanted gives 4.75, near the
    // step of 5, and only -5, 0 and 5 lie inside the range.
    QTest::newRow("off the grid") << -9.3 << 9.7 << 4 << 5.0 << std::vector<double>{-5, 0, 5};
    QTest::newRow("tiny") << 0.001 << 0.0013 << 3 << 0.0001 << std::vector<double>{0.001, 0.0011, 0.0012, 0.0013};
    QTest::newRow("huge") << -1e300 << 1e300 << 2 << 1e300 << std::vector<double>{-1e300, 0, 1e300};
    // This row and the two after it have no usable width: zero, negative or infinite. They expect
    // a step of 0 and no values, rather than an endless or huge list.
    QTest::newRow("empty") << 1.0 << 1.0 << 4 << 0.0 << std::vector<double>{};
    QTest::newRow("backwards") << 10.0 << 0.0 << 4 << 0.0 << std::vector<double>{};
    QTest::newRow("unbounded") << 0.0 << double(INFINITY) << 4 << 0.0 << std::vector<double>{};
  }
  void ticksAreOneTwoOrFiveTimesAPowerOfTen() {
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, wanted);
    QFETCH(double, step);
    QFETCH(std::vector<double>, values);
    const plot::Ticks ticks = plot::niceTicks(low, high, wanted);
    QCOMPARE(ticks.step, step);
    // A failed QCOMPARE returns from the test, so the loop below cannot index past the end of
    // ticks.values.
    QCOMPARE(ticks.values.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      // The tolerance is a fraction of the step because the rows run from steps of 0.0001 to
      // 1e300; no fixed tolerance would suit both.
      QVERIFY2(std::fabs(ticks.values[i] - values[i]) <= std::fabs(step) * 1e-9, qPrintable(QString::number(ticks.values[i])));
    }
  }

  // At every zoom, down to the smallest doubles and up to the largest, an
  // axis has at least three labelled ticks, and labels in one row never
  // overlap: as many ticks as their labels leave room for.
  void tickLabelsNeverOverlap_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("pixels");
    QTest::newRow("ordinary") << -10.0 << 10.0 << 400.0;
    QTest::newRow("smallest doubles") << 0.0 << 4e-323 << 400.0;
    // The smallest double is about 4.9e-324, so this range holds just three doubles: 0, that one
    // and twice it. Three ticks are possible only if each of them becomes one.
    QTest::newRow("two smallest doubles") << 0.0 << 1e-323 << 400.0;
    // Doubles near 1e15 are 0.125 apart, so only nine of them lie in this range, ends included. A
    // finer step would give the same value twice, which the check for rising values catches.
    QTest::newRow("one apart at 1e15") << 1e15 << 1e15 + 1 << 400.0;
    // high - low is 2e308, beyond the largest double, and overflows to infinity. Positions along
    // the axis must be worked out without that plain difference.
    QTest::newRow("whole range") << -1e308 << 1e308 << 400.0;
    QTest::newRow("deep zoom, narrow axis") << 1.0 << 1.0 + 1e-11 << 320.0;
    QTest::newRow("deep zoom far out") << 123456.789 << 123456.789 + 1e-7 << 320.0;
    QTest::newRow("narrow axis") << -10.0 << 10.0 << 320.0;
  }
  void tickLabelsNeverOverlap() {
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, pixels);
    // Every label as wide as the widest a number can be, 21 characters.
    const auto width = [](double) { return 21 * 7.0; };
    // Each label takes 147 pixels here. On an axis of 320 pixels three labels fit in one row only
    // if they are at least that far apart, as at 0, 160 and 320; otherwise they need a second row.
    const plot::Ticks ticks = plot::fittingTicks(low, high, pixels, 5, width);
    QVERIFY2(ticks.values.size() >= 3, qPrintable(QString::number(ticks.values.size())));
    QVERIFY(ticks.rows == 1 || ticks.rows == 2);
    for (std::size_t i = 0; i < ticks.values.size(); ++i) {
      const double at = plot::fractionOf(ticks.values[i], low, high) * pixels;
      QVERIFY(std::isfinite(at));
      if (i > 0) QVERIFY(ticks.values[i] > ticks.values[i - 1]);
      const auto row = std::size_t(ticks.rows);
      // Labels take turns between the rows, so a tick is measured against the one `rows` places
      // before it. With two rows, tick 2 is compared with tick 0, and tick 1 may be closer to both
      // because its label is in the other row.
      if (i >= row) QVERIFY(at - plot::fractionOf(ticks.values[i - row], low, high) * pixels >= width(0));
    }
    QCOMPARE(plot::along(low, high, 0), low);
    QCOMPARE(plot::along(low, high, 1), high);
    // The middle is where the whole range goes wrong if it is computed from high - low, which is
    // infinite there.
    QVERIFY(std::isfinite(plot::along(low, high, 0.5)));
  }

  // The legend goes to the corner that hides the least of the curves, and
  // the read-out beside the pointer, never over the column it points at
  // nor over the curves where it can help it.
  void legendAndReadOutKeepOffTheCurves() {
    const plot::Box area{0, 0, 400, 300};
    // A line along the top right corner.
    std::vector<plot::Point> curve;
    // Coordinates are pixels with y growing downwards, so y = 10 is close to the top edge. The
    // line runs through the right half, where an empty plot would have its legend.
    for (int x = 200; x <= 400; ++x) curve.push_back({double(x), 10});
    const plot::Box legend = plot::legendBox(area, 100, 40, curve);
    QVERIFY(std::none_of(curve.begin(), curve.end(), [&](plot::Point p) { return legend.contains(p); }));
    // 294 is 400 less the legend's width of 100 and a margin of 6.
    QCOMPARE(plot::legendBox(area, 100, 40, {}).left, 294.0);  // top right when nothing is in the way
    // A rising line; the pointer on it, anywhere.
    std::vector<plot::Point> rising;
    for (int x = 0; x <= 400; ++x) rising.push_back({double(x), 300 - 0.75 * x});
    // The pointers at 5 and 395 leave no room for a box 120 wide on one side, so it has to change
    // sides to stay inside the area.
    for (const double px : {5.0, 100.0, 200.0, 300.0, 395.0}) {
      const plot::Point pointer{px, 300 - 0.75 * px};
      const plot::Box box = plot::readoutBox(area, pointer, 120, 50, rising);
      // The box must lie wholly to the left or wholly to the right of the pointer's column;
      // touching px fails too.
      QVERIFY2(box.left > px || box.left + box.width < px, qPrintable(QString::number(px)));
      QVERIFY(box.left >= area.left && box.left + box.width <= area.left + area.width);
      QVERIFY(box.top >= area.top && box.top + box.height <= area.top + area.height);
      QVERIFY(std::none_of(rising.begin(), rising.end(), [&](plot::Point p) { return box.contains(p); }));
    }
  }

  // Lines join what is continuous, and never a gap or a pole.
  void samplesSplitAtGapsAndPoles_data() {
    QTest::addColumn<int>("function");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("runs");
    // The first number picks the function from the array in the test below, and the last is how
    // many separate lines are expected.
    QTest::newRow("sin: finite") << 0 << -10.0 << 10.0 << 1;
    QTest::newRow("sqrt: a gap where there is no number") << 1 << -1.0 << 1.0 << 1;
    // The poles at about -1.571 and 1.571 cut the range from -2 to 2 into three.
    QTest::newRow("tan: two poles") << 2 << -2.0 << 2.0 << 3;
    // With 1000 points none falls on zero: the nearest are at about -0.001 and 0.001, with values
    // near -999 and 999. Every sample is finite, so the split must come from recognising the pole,
    // not from a missing value.
    QTest::newRow("1/x: a pole at zero") << 3 << -1.0 << 1.0 << 2;
    QTest::newRow("failures in the middle") << 4 << -1.0 << 1.0 << 2;
    // The two samples around zero give about -0.785 and 0.785, a jump of roughly half the curve's
    // height between neighbours. It must still be joined, so the size of a jump alone cannot
    // decide that there is a pole.
    QTest::newRow("steep but continuous") << 5 << -1.0 << 1.0 << 1;
    QTest::newRow("large range") << 6 << -1e6 << 1e6 << 1;
    QTest::newRow("tiny range") << 0 << 1.0 << 1.000000001 << 1;
  }
  void samplesSplitAtGapsAndPoles() {
    QFETCH(int, function);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, runs);
    const std::function<double(double)> functions[] = {
        [](double x) { return std::sin(x); },
        [](double x) { return std::sqrt(x); },
        [](double x) { return std::tan(x); },
        [](double x) { return 1 / x; },
        [](double x) { return std::fabs(x) < 0.25 ? NAN : x; },
        [](double x) { return std::atan(1000 * x); },
        [](double x) { return x * x; },
    };
    const auto& f = functions[function];
    const std::vector<plot::Point> points = sampled(f, low, high, 1000);
    std::vector<std::vector<plot::Point>> all{points};
    const plot::Range range = plot::visibleRange(all);
    // Gives runs the function itself, so that it can ask for values between the samples. A result
    // that is no finite number becomes an empty optional.
    const auto at = [&](double x) -> std::optional<double> {
      const double y = f(x);
      if (!std::isfinite(y)) return std::nullopt;
      return y;
    };
    QCOMPARE(int(plot::runs(points, range.high - range.low, at).size()), runs);
  }

  void yRangeLeavesOutPoles() {
    const std::vector<plot::Point> points = sampled([](double x) { return std::tan(x); }, -4, 4, 1000);
    const plot::Range range = plot::visibleRange({points});
    // The samples are about 0.008 apart, so the one nearest each pole is within 0.004 of it and
    // reaches about 250 or more. Staying inside 100 therefore means that such values were left
    // out.
    QVERIFY(range.high < 100 && range.low > -100);
    // A constant curve has no height of its own; the range must be widened around 5, or it would
    // be empty.
    const plot::Range flat = plot::visibleRange({sampled([](double) { return 5.0; }, 0, 1, 10)});
    QVERIFY(flat.low < 5 && flat.high > 5);
    QCOMPARE(plot::visibleRange({}).low, -1.0);
  }

  void findsWhereCurvesCrossZero() {
    // One sample falls exactly on zero, and that crossing must be counted once, not once for each
    // side. The allowed error of 0.001 is finer than the spacing of 0.014, so taking a
    // neighbouring sample is not good enough in general.
    const auto points = sampled([](double x) { return std::sin(x); }, -7, 7, 1001);
    const std::vector<double> zeros = plot::zeroCrossings({points});
    QCOMPARE(zeros.size(), std::size_t(5));
    const double pi = std::numbers::pi;
    const double expected[] = {-2 * pi, -pi, 0, pi, 2 * pi};
    for (std::size_t i = 0; i < 5; ++i) QVERIFY(std::fabs(zeros[i] - expected[i]) < 1e-3);
  }

  // The panel plots in the session's own terms and says why a curve fails.
  void plotsWithTheSessionsNames() {
    script::Interpreter interpreter;
    for (const char* input : {"a = 2", "Object o", "o.shift = 1"}) script::evaluateLine(interpreter, input);
    PlotPanel panel(interpreter);
    panel.resize(500, 400);
    panel.expressionField()->setText(QStringLiteral("a*sin(x) + o.shift"));
    QLineEdit* broken = panel.addCurve(QStringLiteral("sin("));
    panel.findChild<QLineEdit*>(QStringLiteral("plotFrom"))->setText(QStringLiteral("-pi"));
    panel.findChild<QLineEdit*>(QStringLiteral("plotTo"))->setText(QStringLiteral("pi"));
    panel.replot();
    PlotView* view = panel.view();
    QCOMPARE(view->viewLeft(), -std::numbers::pi);
    QCOMPARE(view->runsOf(0).size(), std::size_t(1));
    double highest = -INFINITY;
    for (const plot::Point& point : view->runsOf(0).front()) highest = std::max(highest, point.y);
    // The peak of 2*sin(x) + 1 is 3. A sample need not fall on pi/2, hence the small tolerance.
    QVERIFY(std::fabs(highest - 3) < 1e-4);
    QVERIFY(view->runsOf(1).empty());
    const QList<QLabel*> errors = panel.findChildren<QLabel*>(QStringLiteral("plotError"));
    // There is one error label per curve, in the order of the curves, so index 1 belongs to the
    // broken one.
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.at(1)->text(), QStringLiteral("Value Error"));
    QVERIFY(!errors.at(1)->isHidden());
    QVERIFY(broken != nullptr);
    QVERIFY(view->accessibleDescription().contains(QStringLiteral("sin(")));
    // The session is as it was.
    QCOMPARE(script::evaluateLine(interpreter, "x").shown(), std::string("near line 4: Variable \"x\" is undefined"));
  }

  // The ends of the range are read as the numbers they give, not their
  // text of 15 digits; ranges up to the largest doubles plot.
  void readsTheRangeAsNumbers_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // 1e15+1 has 16 digits. Cut to 15 it would read as 1e15, and both ends would be the same
    // number.
    QTest::newRow("one apart at 1e15") << "1e15" << "1e15+1";
    QTest::newRow("whole range") << "-1e308" << "1e308";
    QTest::newRow("tiny") << "0" << "4e-323";
  }
  void readsTheRangeAsNumbers() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    script::Interpreter interpreter;
    PlotPanel panel(interpreter);
    panel.resize(500, 400);
    panel.expressionField()->setText(QStringLiteral("x"));
    panel.findChild<QLineEdit*>(QStringLiteral("plotFrom"))->setText(from);
    panel.findChild<QLineEdit*>(QStringLiteral("plotTo"))->setText(to);
    panel.replot();
    QVERIFY(panel.findChild<QLabel*>(QStringLiteral("plotRangeError"))->isHidden());
    QVERIFY(panel.findChild<QLabel*>(QStringLiteral("plotError"))->isHidden());
    QCOMPARE(panel.view()->runsOf(0).size(), std::size_t(1));
    // With y = x the vertical range is as extreme as the horizontal one, so any margin added to it
    // must not overflow to infinity or vanish.
    QVERIFY(std::isfinite(panel.view()->viewBottom()) && std::isfinite(panel.view()->viewTop()));
    QVERIFY(panel.view()->viewBottom() < panel.view()->viewTop());
    QVERIFY(!panel.view()->image(QSize(400, 300)).isNull());
  }

  // y follows the session (a changed) until the user zooms; then the view
  // stays where the user put it, until a double click.
  void yFollowsTheSessionUntilTheUserMoves() {
    script::Interpreter interpreter;
    script::evaluateLine(interpreter, "a = 2");
    PlotPanel panel(interpreter);
    panel.resize(500, 400);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.expressionField()->setText(QStringLiteral("a*sin(x)"));
    panel.replot();
    PlotView* view = panel.view();
    const double before = view->viewTop();
    // The curve peaks at 2; the bound below 3 allows for a margin but not for a loose fit.
    QVERIFY(before >= 2 && before < 3);
    script::evaluateLine(interpreter, "a = 0.5");
    panel.refresh();
    // Until resampling ends the view may still show the old curve, with its top at 2 or more.
    QTRY_VERIFY(!view->resampling());
    QVERIFY2(view->viewTop() >= 0.5 && view->viewTop() < 0.75, qPrintable(QString::number(view->viewTop())));
    const QPointF middle = QRectF(view->rect()).center();
    // An angle delta of 120 is one notch of an ordinary wheel.
    QWheelEvent wheel(middle, view->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    QVERIFY(!view->followsCurves());
    const double zoomed = view->viewTop();
    script::evaluateLine(interpreter, "a = 3");
    panel.refresh();
    QTRY_VERIFY(!view->resampling());
    // With a = 3 the curve would need a top of at least 3, so an unchanged top shows that the view
    // no longer fits itself to the curves.
    QCOMPARE(view->viewTop(), zoomed);
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, middle.toPoint());
    QVERIFY(view->followsCurves());
    QVERIFY(view->viewTop() >= 3);
  }

  // A picture is exported at the size asked for: as on screen, twice as
  // fine, or given pixels.
  void exportsAPictureAtTheSizeAsked() {
    script::Interpreter interpreter;
    PlotPanel panel(interpreter);
    panel.resize(500, 400);
    panel.replot();
    PlotView* view = panel.view();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("plot.png"));
    ExportSizeDialog dialog(view->size());
    // Twice the screen size is the choice when the dialog opens.
    QCOMPARE(dialog.chosen(), view->size() * 2);
    dialog.screenChoice()->setChecked(true);
    QCOMPARE(dialog.chosen(), view->size());
    dialog.pixelsChoice()->setChecked(true);
    QVERIFY(dialog.widthField()->isEnabled());
    dialog.widthField()->setValue(1200);
    dialog.heightField()->setValue(700);
    QCOMPARE(dialog.chosen(), QSize(1200, 700));
    for (const QSize size : {view->size(), view->size() * 2, QSize(1200, 700)}) {
      // exportTo returns the error message, and an empty string means success.
      QCOMPARE(view->exportTo(path, size), QString());
      const QImage written(path);
      QCOMPARE(written.size(), size);
      QVERIFY(shows(written, QColor(0x1f77b4)));
    }
  }

  // A result the console cannot show is no point of the plot either.
  void saysWhenPrintCannotShowTheResult() {
    script::Interpreter interpreter;
    // Replaces the function print by a number in this session, so every value of the panel's
    // initial expression fails to be shown and no run is left.
    script::evaluateLine(interpreter, "print = 1");
    PlotPanel panel(interpreter);
    panel.replot();
    QVERIFY(panel.view()->runsOf(0).empty());
    QCOMPARE(panel.findChild<QLabel*>(QStringLiteral("plotError"))->text(),
             QStringLiteral("Cannot show the result: \"print\" is not a function"));
  }

  // Hundreds of curves: the list scrolls, the plot and Export stay in
  // view, and the session changing hands the evaluation to the event loop
  // a slice at a time instead of holding up the input.
  void hundredsOfCurves() {
    script::Interpreter interpreter;
    script::evaluateLine(interpreter, "a = 1");
    PlotPanel panel(interpreter);
    panel.resize(420, 500);
    // Counting starts at 1 because the panel already has a curve. That makes 300 in all, and curve
    // 299 is a*x + 299.
    for (int i = 1; i < 300; ++i) panel.addCurve(QStringLiteral("a*x + %1").arg(i));
    panel.replot();
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QVERIFY(panel.view()->height() >= 160);
    QWidget* exportButton = panel.findChild<QWidget*>(QStringLiteral("plotExport"));
    QVERIFY(panel.rect().contains(QRect(exportButton->mapTo(&panel, QPoint(0, 0)), exportButton->size())));
    script::evaluateLine(interpreter, "a = 2");
    panel.refresh();
    // Checked before the event loop gets a turn: had refresh evaluated all curves itself, nothing
    // would be left to resample here.
    QVERIFY(panel.view()->resampling());
    QTRY_VERIFY(!panel.view()->resampling());
    // The initial range ends at x = 10, so with a = 2 the last point is 20 + 299 = 319.
    QCOMPARE(panel.view()->runsOf(299).front().back().y, 2 * 10.0 + 299);
  }

  void describesWhereCurvesCrossZero() {
    script::Interpreter interpreter;
    PlotPanel panel(interpreter);
    panel.findChild<QLineEdit*>(QStringLiteral("plotFrom"))->setText(QStringLiteral("-4"));
    panel.findChild<QLineEdit*>(QStringLiteral("plotTo"))->setText(QStringLiteral("4"));
    panel.replot();
    const QString description = panel.view()->accessibleDescription();
    QVERIFY2(description.startsWith(QStringLiteral("x from -4 to 4, y from ")), qPrintable(description));
    QVERIFY2(description.contains(QStringLiteral("sin(x) crosses zero near -3.14, 0, 3.14.")), qPrintable(description));
  }

  // What is exported reads back as the picture shown.
  void exportsAsPngAndSvg() {
    script::Interpreter interpreter;
    PlotPanel panel(interpreter);
    panel.resize(420, 360);
    panel.show();
    panel.replot();
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("plot.png"));
    const QString svg = folder.filePath(QStringLiteral("plot.svg"));
    QCOMPARE(panel.view()->exportTo(png), QString());
    QCOMPARE(panel.view()->exportTo(svg), QString());
    const QImage image(png);
    QCOMPARE(image.size(), panel.view()->size());
    QVERIFY(shows(image, QColor(0x1f77b4)));
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    QImage drawn(panel.view()->size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so without the fill the colour search could find
    // leftovers.
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    renderer.render(&painter);
    // Painting has to end before the image is read.
    painter.end();
    QVERIFY(shows(drawn, QColor(0x1f77b4)));
    QVERIFY(!panel.view()->exportTo(folder.filePath(QStringLiteral("missing/plot.png"))).isEmpty());
  }

  // The wheel zooms at the pointer, dragging pans, a double click shows the
  // whole range again.
  void zoomsPansAndResets() {
    script::Interpreter interpreter;
    PlotPanel panel(interpreter);
    panel.resize(500, 420);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.replot();
    PlotView* view = panel.view();
    const QPointF middle(view->width() / 2.0, view->height() / 2.0);
    QWheelEvent wheel(middle, view->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    const double width = view->viewRight() - view->viewLeft();
    // The initial range from -10 to 10 is 20 wide; one notch must narrow it by more than a tenth.
    QVERIFY2(width < 20 * 0.9, qPrintable(QString::number(width)));
    const double left = view->viewLeft();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, middle.toPoint());
    QTest::mouseMove(view, middle.toPoint() + QPoint(40, 0));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, middle.toPoint() + QPoint(40, 0));
    // Dragging to the right pulls the curve along, which brings smaller x values into view. The
    // width must stay as it was, since panning is no zoom.
    QVERIFY(view->viewLeft() < left);
    QCOMPARE(view->viewRight() - view->viewLeft(), width);
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, middle.toPoint());
    QCOMPARE(view->viewLeft(), -10.0);
    QCOMPARE(view->viewRight(), 10.0);
  }

  // F8 opens the panel with the keyboard in its expression; the plot
  // follows the session as it changes.
  void f8OpensThePanel() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* line = window.findChild<QLineEdit*>(QStringLiteral("lineEdit"));
    line->setText(QStringLiteral("k = 2"));
    QTest::keyClick(line, Qt::Key_Return);
    QTest::keyClick(line, Qt::Key_F8);
    auto* dock = window.findChild<QDockWidget*>(QStringLiteral("plot"));
    QVERIFY(dock != nullptr);
    QVERIFY(dock->isVisible());
    auto* panel = dock->findChild<PlotPanel*>();
    // Focus moves through the event loop, so it is waited for.
    QTRY_COMPARE(QApplication::focusWidget(), panel->expressionField());
    panel->expressionField()->setText(QStringLiteral("k*x"));
    panel->replot();
    // Gives -INFINITY while the curve has no runs, so it can be polled safely during resampling.
    // For k*x the highest point is at x = 10: 20 with k = 2, then 30 with k = 3.
    const auto highest = [&] {
      double y = -INFINITY;
      for (const auto& run : panel->view()->runsOf(0)) {
        for (const plot::Point& point : run) y = std::max(y, point.y);
      }
      return y;
    };
    QCOMPARE(highest(), 20.0);
    line->setText(QStringLiteral("k = 3"));
    QTest::keyClick(line, Qt::Key_Return);
    QTRY_COMPARE(highest(), 30.0);
  }
};

QTEST_MAIN(TestPlot)
#include "tst_plot.moc"
