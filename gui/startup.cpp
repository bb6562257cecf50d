// SPDX-License-Identifier: MIT
#include "gui/startup.h"

#include <QSettings>
#include <QVariant>

#include "gui/mainwindow.h"

void showOnStart(MainWindow& window, QSettings& settings) {
  if (!settings.value(QStringLiteral("Welcome"), QVariant()).toBool()) {
    // Written before the dialog runs, so a start that ends inside it does
    // not show it again.
    settings.setValue(QStringLiteral("Welcome"), true);
    window.on_actionAbout_triggered();
  }
  window.applyOrientation(0);
  window.show();
}
