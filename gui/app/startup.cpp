// SPDX-License-Identifier: MIT
#include "gui/app/startup.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include "gui/window/mainwindow.h"

void showOnStart(MainWindow& window, QSettings* settings) {
  if (settings == nullptr || !settings->value(QStringLiteral("Welcome"), QVariant()).toBool()) {
    // Written before the dialog runs, so a start that ends inside it does
    // not show it again.
    if (settings != nullptr) settings->setValue(QStringLiteral("Welcome"), true);
    window.on_actionAbout_triggered();
  }
  window.applyOrientation(0);
  window.show();
}

bool settingsStoreUsable(const QString& organization, const QString& application) {
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
  // The registry and the preferences system: no file of ours to check.
  Q_UNUSED(organization);
  Q_UNUSED(application);
  return true;
#else
  // The files the native format reads, in every configuration folder: the
  // application's own and the organisation's shared one.
  const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
  for (const QString& folder : folders) {
    for (const QString& name : {organization + QLatin1Char('/') + application, organization}) {
      const QFileInfo file(folder + QLatin1Char('/') + name + QStringLiteral(".conf"));
      // exists() and isFile() look through links.
      if (file.exists() && !file.isFile()) return false;
    }
  }
  return true;
#endif
}
