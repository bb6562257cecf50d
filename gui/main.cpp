// SPDX-License-Identifier: MIT
// Brantel Calc: a calculator window with a console.
#include <QApplication>
#include <QIcon>
#include <QSettings>

#include "gui/mainwindow.h"
#include "gui/startup.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/brantel-calc.png")));
  // Destroyed in reverse: the settings, then the window, then the application.
  MainWindow window;
  QSettings settings(QStringLiteral("Brantel Soft"), QStringLiteral("Brantel Calc"));
  showOnStart(window, settings);
  return QApplication::exec();
}
