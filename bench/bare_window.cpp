// SPDX-License-Identifier: MIT
// The smallest Qt 6 Widgets program with a window: the start-up benchmark's
// yardstick. With --with-text it also shows one button with a caption,
// which is what it costs to bring up the font system.
#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare"));
  window.resize(182, 320);
  if (argc > 1 && std::strcmp(argv[1], "--with-text") == 0) {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QPushButton(QStringLiteral("OK")));
  }
  window.show();
  return QApplication::exec();
}
