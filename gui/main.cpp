// SPDX-License-Identifier: MIT
// Brantel Calc: a calculator window with a console.
#include <QApplication>
#include <QIcon>
#include <QSettings>
#include <QTimer>

#include "gui/mainwindow.h"
#include "gui/startup.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // Destroyed in reverse: the settings, then the window, then the application.
  MainWindow window;
  QSettings settings(QStringLiteral("Brantel Soft"), QStringLiteral("Brantel Calc"));
  showOnStart(window, settings);
  // Decoded once the event loop runs: the window does not wait for its icon.
  // (On Windows the executable's own icon serves until then.)
  QTimer::singleShot(0, [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/brantel-calc.png"))); });
  return QApplication::exec();
}
