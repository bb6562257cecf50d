// SPDX-License-Identifier: MIT
// Time of one evaluation in the real window, from evaluate() to the fragment
// shown, with 0, 1,000, 10,000 and 100,000 entries already in the console.
// Typing the input runs the live preview; with --inspector the Variables
// panel is shown and refreshed too. With --long: one input of a million
// characters without a blank (1+1+...+1), from evaluate() to the repainted
// console, and a resize of the window after it. With --session: a saved
// session of 10,000 inputs opened, from the call to its end shown. With
// --continue N: the window's own log of N inputs continued (every tenth
// one long enough to wrap), the time to its end shown, then the time to
// scroll a page.
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "frontend/sessionfile.h"
#include "gui/console/consoleview.h"
#include "gui/session/sessionfiles.h"
#include "gui/window/mainwindow.h"
#include "script/interpreter/interpreter.h"

namespace {

void evaluate(MainWindow& window, QLineEdit* line, const QString& input) {
  line->setText(input);
  QMetaObject::invokeMethod(&window, "evaluate", Qt::DirectConnection);
}

// Median time in microseconds of `samples` evaluations, each followed by the
// repaint that shows it.
double measure(MainWindow& window, QLineEdit* line, int samples) {
  std::vector<double> times;
  for (int i = 0; i < samples; ++i) {
    QElapsedTimer timer;
    timer.start();
    evaluate(window, line, QStringLiteral("r = %1 * pi / 7 + sqrt(2)").arg(i));
    QApplication::processEvents();
    times.push_back(double(timer.nsecsElapsed()) / 1000.0);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

double residentMiB() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  double kib = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmRSS: %lf", &kib) == 1) break;
  }
  std::fclose(status);
  return kib / 1024;
}

}  // namespace

// The longest input, evaluated and shown; then the window resized.
int longInput(MainWindow& window, QLineEdit* line) {
  QString input = QStringLiteral("1");
  while (input.size() + 2 <= 999'999) input += QStringLiteral("+1");
  QElapsedTimer timer;
  timer.start();
  line->setText(input);
  QApplication::processEvents();
  const double typed = double(timer.nsecsElapsed()) / 1e6;
  timer.restart();
  QMetaObject::invokeMethod(&window, "evaluate", Qt::DirectConnection);
  QApplication::processEvents();
  const double shown = double(timer.nsecsElapsed()) / 1e6;
  timer.restart();
  window.resize(300, 480);
  QApplication::processEvents();
  const double resized = double(timer.nsecsElapsed()) / 1e6;
  std::printf("an input of %lld characters without a blank: in the input line in %.1f ms, evaluated and\n"
              "shown in %.1f ms, the window resized in %.1f ms\n",
              static_cast<long long>(input.size()), typed, shown, resized);
  // What each further such input keeps: resident memory after ten more.
  const double before = residentMiB();
  for (int i = 0; i < 10; ++i) {
    line->setText(input);
    QMetaObject::invokeMethod(&window, "evaluate", Qt::DirectConnection);
    QApplication::processEvents();
  }
  std::printf("resident memory %.1f MiB, %.2f MiB more for each further input\n", residentMiB(),
              (residentMiB() - before) / 10);
  const bool ok = shown < 100 && resized < 100;
  std::printf("target (each under 100 ms): %s\n", ok ? "met" : "NOT met");
  return 0;
}

// A session of 10,000 inputs (assignments, members, errors), its outputs
// recorded by the engine, opened in the window.
int openSession(MainWindow& window) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("bench.calc"));
  {
    script::Interpreter interpreter;
    std::string text = std::string(frontend::sessionfile::firstLine) + '\n';
    const auto add = [&](const QString& input) {
      const script::Outcome outcome = script::evaluateLine(interpreter, input.toStdString());
      std::string shown = outcome.shown();
      if (!shown.empty() && shown.back() == '\n') shown.pop_back();
      frontend::sessionfile::appendEntry(text, input.toStdString(), shown);
    };
    add(QStringLiteral("o = Object()"));
    for (int i = 1; i < 10'000; ++i) {
      const int kind = i % 4;
      if (kind == 0) add(QStringLiteral("x%1 = %1 * pi / 7").arg(i % 100));
      if (kind == 1) add(QStringLiteral("o.m%1 = sqrt(%1) + x%2").arg(i % 100).arg(i % 50));
      if (kind == 2) add(QStringLiteral("undefined%1 + 1").arg(i % 10));
      if (kind == 3) add(QStringLiteral("(x%1 + o.m%2) ^ 0.5").arg(i % 50).arg(i % 100));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) < 0) return 1;
  }
  QElapsedTimer timer;
  timer.start();
  const QString error = window.sessionFiles().openSession(path);
  QApplication::processEvents();
  const double ms = double(timer.nsecsElapsed()) / 1e6;
  const auto* console = window.findChild<ConsoleView*>(QStringLiteral("textEdit"));
  std::printf("a session of 10,000 inputs opened and its end shown in %.0f ms (%zu console entries)%s\n", ms,
              console->transcript().size(), error.isEmpty() ? "" : qPrintable(QStringLiteral(": ") + error));
  std::printf("target (under 1000 ms): %s\n", error.isEmpty() && ms < 1000 ? "met" : "NOT met");
  return 0;
}

// The window's own log of `count` short inputs, left by a window that
// ended, continued in this one: the time to its end shown.
int continueLog(MainWindow& window, int count) {
  QTemporaryDir folder;
  QDir().mkpath(folder.filePath(QStringLiteral("sessions")));
  {
    std::string text = std::string(frontend::sessionfile::firstLine) + '\n';
    // Every tenth input is a sum of 137 characters, wrapped in the console.
    std::string sum = "1";
    while (sum.size() < 137) sum += " + 1";
    for (int i = 0; i < count; ++i) {
      const std::string number = std::to_string(i);
      if (i % 10 == 9) {
        frontend::sessionfile::appendEntry(text, sum, std::to_string((sum.size() + 3) / 4));
      } else {
        frontend::sessionfile::appendEntry(text, "n" + std::to_string(i % 1000) + " = " + number, number);
      }
    }
    QFile file(folder.filePath(QStringLiteral("sessions/session-1.calc")));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) < 0) return 1;
  }
  window.setDataFolder(folder.path());
  QElapsedTimer timer;
  timer.start();
  const QString error = window.sessionFiles().continuePreviousSession();
  QApplication::processEvents();
  const double ms = double(timer.nsecsElapsed()) / 1e6;
  std::printf("the window's log of %d inputs continued and its end shown in %.0f ms%s\n", count, ms,
              error.isEmpty() ? "" : qPrintable(QStringLiteral(": ") + error));
  // A page up at a time, from the end, each repainted at once.
  auto* console = window.findChild<ConsoleView*>(QStringLiteral("textEdit"));
  std::vector<double> pages;
  for (int i = 0; i < 100; ++i) {
    QElapsedTimer page;
    page.start();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QApplication::sendEvent(console, &key);
    console->viewport()->repaint();
    pages.push_back(double(page.nsecsElapsed()) / 1e6);
  }
  std::sort(pages.begin(), pages.end());
  std::printf("a page scrolled and repainted in %.2f ms (median of 100; slowest %.2f ms)\n", pages[pages.size() / 2],
              pages.back());
  return error.isEmpty() ? 0 : 1;
}

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  MainWindow window;
  window.resize(360, 520);
  window.show();
  if (argc > 2 && QByteArray(argv[1]) == "--continue") return continueLog(window, QByteArray(argv[2]).toInt());
  if (argc > 1 && QByteArray(argv[1]) == "--long") {
    QApplication::processEvents();
    return longInput(window, window.findChild<QLineEdit*>(QStringLiteral("lineEdit")));
  }
  if (argc > 1 && QByteArray(argv[1]) == "--session") {
    QApplication::processEvents();
    return openSession(window);
  }
  const bool inspector = argc > 1 && QByteArray(argv[1]) == "--inspector";
  if (inspector) window.findChild<QDockWidget*>(QStringLiteral("inspector"))->show();
  QApplication::processEvents();
  auto* line = window.findChild<QLineEdit*>(QStringLiteral("lineEdit"));
  auto* console = window.findChild<ConsoleView*>(QStringLiteral("textEdit"));

  const int samples = 101;
  int entries = 0;
  double base = 0;
  double last = 0;
  std::printf("console with the live preview%s\n", inspector ? " and the Variables panel" : "");
  std::printf("%-10s %14s %10s\n", "entries", "median (us)", "vs empty");
  for (const int target : {0, 1000, 10000, 100000}) {
    QElapsedTimer filling;
    filling.start();
    while (entries < target) {
      evaluate(window, line, QStringLiteral("x = %1 / 3").arg(entries));
      if (++entries % 1000 == 0) {
        QApplication::processEvents();
        std::fprintf(stderr, "\r%d entries, %.0f us each lately", entries, double(filling.nsecsElapsed()) / 1000.0 / 1000);
        filling.restart();
      }
    }
    std::fprintf(stderr, "\n");
    QApplication::processEvents();
    const double median = measure(window, line, samples);
    entries += samples;
    if (target == 0) base = median;
    last = median;
    std::printf("%-10d %14.1f %9.2fx\n", target, median, median / base);
    std::fflush(stdout);
  }
  std::printf("console entries: %zu, resident memory %.0f MiB\n", console->transcript().size(), residentMiB());
  const bool ok = last <= 1.2 * base && last < 16000;
  std::printf("target (100,000 entries at most 1.2x empty, under 16 ms): %s\n", ok ? "met" : "NOT met");
  return 0;
}
