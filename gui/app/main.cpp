// SPDX-License-Identifier: MIT
// Brantel Calc: a calculator window with a console.
#include <QApplication>
#include <QIcon>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <optional>

#include "gui/session/sessionfiles.h"
#include "gui/window/mainwindow.h"
#include "gui/app/endsignals.h"
#include "gui/app/startup.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  closeWindowsOnEndSignals(&application);
  // Destroyed in reverse: the settings, then the window, then the application.
  MainWindow window;
  const QString organization = QStringLiteral("Brantel Soft");
  const QString applicationName = QStringLiteral("Brantel Calc");
  // A settings file that cannot be used is neither read nor written; the
  // start then goes as a first start.
  std::optional<QSettings> settings;
  if (settingsStoreUsable(organization, applicationName)) settings.emplace(organization, applicationName);
  // The window's own state and the input history live in the data folder:
  // its size, place and panels before it shows, the history once it has.
  QCoreApplication::setOrganizationName(organization);
  QCoreApplication::setApplicationName(applicationName);
  const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  window.restoreLayout(dataFolder);
  showOnStart(window, settings ? &*settings : nullptr);
  // A session file named on the command line (as the desktop opens one)
  // runs once the window is up.
  const QStringList files = QApplication::arguments().mid(1);
  QTimer::singleShot(0, &window, [&window, dataFolder, files] {
    window.setDataFolder(dataFolder);
    for (const QString& file : files) window.sessionFiles().openAndReport(file);
  });
  // Decoded once the event loop runs: the window does not wait for its icon.
  // (On Windows the executable's own icon serves until then.)
  QTimer::singleShot(0, [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/brantel-calc.png"))); });
  return QApplication::exec();
}
