// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "gui/mainwindow.h"
#include "gui/welcome.h"

// The welcome dialog while it runs. It is made visible before exec(), so
// Qt does not register it as the modal widget; look for it by type.
static QWidget* visibleWelcome() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<Welcome*>(widget) != nullptr && widget->isVisible()) return widget;
  }
  return nullptr;
}
#include "gui/startup.h"

struct StartResult {
  bool dialogShown = false;
  bool windowHiddenMeanwhile = false;
  bool windowShownAfter = false;
};

// Checks which of the welcome dialog and the main window appears at a start, in what order, and
// what the settings hold afterwards. start() carries out one start on a new window and reports
// what it saw, so each test prepares the "Welcome" value and reads the result. init() empties the
// settings before every test, so they do not depend on their order.
class TestStartup : public QObject {
  Q_OBJECT

 private:
  // Runs start-up, closing the welcome dialog if it appears.
  static StartResult start(QSettings& settings) {
    MainWindow window;
    StartResult result;
    QTimer poll;
    poll.setInterval(10);
    // showOnStart does not return while the dialog is open, so the dialog can be examined and
    // closed only from within its event loop, where this timer keeps firing. The window's state is
    // read before close(), as the window may appear right after it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (QWidget* modal = visibleWelcome()) {
        result.dialogShown = true;
        result.windowHiddenMeanwhile = !window.isVisible();
        modal->close();
      }
    });
    poll.start();
    showOnStart(window, settings);
    result.windowShownAfter = window.isVisible();
    return result;
  }

 private slots:
  void init() {
    QTest::failOnWarning(QRegularExpression(QStringLiteral("No matching signal")));
    // The destructor of this temporary object writes the emptied settings out, so the test that
    // follows starts from them.
    QSettings(QStringLiteral("Brantel Soft"), QStringLiteral("Brantel Calc")).clear();
  }

  void settingsStayInTheTestFolder() {
    QSettings settings(QStringLiteral("Brantel Soft"), QStringLiteral("Brantel Calc"));
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    // Because init() clears these settings, they have to lie in a folder given for the test run
    // through XDG_CONFIG_HOME and not among the user's own.
    QVERIFY(!config.isEmpty());
    QVERIFY(settings.fileName().startsWith(QString::fromLocal8Bit(config)));
  }

  void firstStartShowsTheWelcomeDialogFirst() {
    QSettings settings(QStringLiteral("Brantel Soft"), QStringLiteral("Brantel Calc"));
    QVERIFY(!settings.contains(QStringLiteral("Welcome")));
    const StartResult result = start(settings);
    QVERIFY(result.dialogShown);
    QVERIFY(result.windowHiddenMeanwhile);
    QVERIFY(result.windowShownAfter);
    QCOMPARE(settings.value(QStringLiteral("Welcome")).toBool(), true);
  }

  void laterStartShowsNoDialog() {
    QSettings settings(QStringLiteral("Brantel Soft"), QStringLiteral("Brantel Calc"));
    settings.setValue(QStringLiteral("Welcome"), true);
    const StartResult result = start(settings);
    QVERIFY(!result.dialogShown);
    QVERIFY(result.windowShownAfter);
  }

  void storedFalseShowsTheDialogAgain() {
    QSettings settings(QStringLiteral("Brantel Soft"), QStringLiteral("Brantel Calc"));
    // A stored false counts like a value that was not stored at all; the presence of the key alone
    // must not suppress the dialog.
    settings.setValue(QStringLiteral("Welcome"), false);
    const StartResult result = start(settings);
    QVERIFY(result.dialogShown);
    QCOMPARE(settings.value(QStringLiteral("Welcome")).toBool(), true);
  }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
