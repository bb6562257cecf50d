// SPDX-License-Identifier: MIT
// Time to plot: 1,000 samples of each curve evaluated and the plot drawn
// (into an 800 x 600 image), in a session of 10,000 bindings and an object
// of 10,000 members; median of 51 runs, for one curve, three curves, and a
// curve with poles (tan), whose jumps are looked at more closely; then 300
// curves after the session changed, evaluated again from the event loop.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/plot/plotpanel.h"
#include "gui/plot/plotview.h"
#include "script/interpreter/interpreter.h"

namespace {

double medianMs(PlotPanel& panel) {
  std::vector<double> times;
  for (int i = 0; i < 51; ++i) {
    QElapsedTimer timer;
    timer.start();
    panel.replot();
    const QImage image = panel.view()->image(QSize(800, 600));
    times.push_back(double(timer.nsecsElapsed()) / 1e6);
    if (image.isNull()) return -1;
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  script::Interpreter interpreter;
  for (int i = 0; i < 10'000; ++i) script::evaluateLine(interpreter, "v" + std::to_string(i) + " = " + std::to_string(i));
  script::evaluateLine(interpreter, "o = Object()");
  for (int i = 0; i < 10'000; ++i) script::evaluateLine(interpreter, "o.m" + std::to_string(i) + " = " + std::to_string(i));
  PlotPanel panel(interpreter);
  panel.resize(800, 700);
  std::printf("plot of 1,000 samples a curve, evaluated and drawn (800 x 600), session of 10,000 bindings\n");
  panel.expressionField()->setText(QStringLiteral("v9999 / 1000 * sin(x) + o.m17 / 100"));
  const double one = medianMs(panel);
  std::printf("%-40s %8.2f ms\n", "one curve", one);
  {
    std::vector<double> xs(1000);
    for (int i = 0; i < 1000; ++i) xs[std::size_t(i)] = -10 + 20.0 * i / 999;
    std::vector<double> sampling;
    std::vector<double> drawing;
    for (int run = 0; run < 51; ++run) {
      QElapsedTimer timer;
      timer.start();
      (void)interpreter.sample("v9999 / 1000 * sin(x) + o.m17 / 100", "x", xs);
      sampling.push_back(double(timer.nsecsElapsed()) / 1e6);
      timer.restart();
      (void)panel.view()->image(QSize(800, 600));
      drawing.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(sampling.begin(), sampling.end());
    std::sort(drawing.begin(), drawing.end());
    std::printf("%-40s %8.2f ms\n", "  of which 1,000 samples alone", sampling[25]);
    std::printf("%-40s %8.2f ms\n", "  and drawing alone", drawing[25]);
  }
  panel.addCurve(QStringLiteral("x^2 / 10 - v3"));
  panel.addCurve(QStringLiteral("sqrt(x) * o.m2"));
  const double three = medianMs(panel);
  std::printf("%-40s %8.2f ms\n", "three curves", three);
  PlotPanel poles(interpreter);
  poles.resize(800, 700);
  poles.expressionField()->setText(QStringLiteral("tan(x)"));
  const double tan = medianMs(poles);
  std::printf("%-40s %8.2f ms\n", "tan(x), poles split", tan);
  std::printf("target (one curve under 16 ms): %s\n", one >= 0 && one < 16 ? "met" : "NOT met");

  // 300 curves, and the session changes: what the input waits for (the
  // refresh handed to the event loop), the longest the loop is held at a
  // time while the curves are evaluated again, and the whole catch-up.
  PlotPanel many(interpreter);
  many.resize(800, 700);
  many.expressionField()->setText(QStringLiteral("v1 * x"));
  for (int i = 1; i < 300; ++i) many.addCurve(QStringLiteral("v%1 * x + o.m%1").arg(i));
  many.replot();
  std::vector<double> waits;
  std::vector<double> slices;
  std::vector<double> whole;
  for (int run = 0; run < 11; ++run) {
    script::evaluateLine(interpreter, "v1 = " + std::to_string(run));
    QElapsedTimer timer;
    timer.start();
    many.refresh();
    waits.push_back(double(timer.nsecsElapsed()) / 1e6);
    double longest = 0;
    while (many.view()->resampling()) {
      QElapsedTimer slice;
      slice.start();
      QCoreApplication::processEvents();
      longest = std::max(longest, double(slice.nsecsElapsed()) / 1e6);
    }
    slices.push_back(longest);
    whole.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  for (auto* figures : {&waits, &slices, &whole}) std::sort(figures->begin(), figures->end());
  std::printf("%-40s %8.2f ms\n", "300 curves: an input waits", waits[5]);
  std::printf("%-40s %8.2f ms\n", "  the event loop held at most", slices[5]);
  std::printf("%-40s %8.2f ms\n", "  all curves evaluated again", whole[5]);
  std::printf("target (the loop held under 50 ms at a time): %s\n", slices[5] < 50 ? "met" : "NOT met");
  return 0;
}
