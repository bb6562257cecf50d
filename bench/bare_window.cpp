// SPDX-License-Identifier: MIT
// The smallest Qt 6 Widgets program with a window: the start-up benchmark's
// yardstick.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare"));
  window.resize(182, 320);
  window.show();
  return QApplication::exec();
}
