// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <csignal>

#include "gui/window/mainwindow.h"
#include "gui/window/welcome.h"

// The welcome dialog while it runs. It is made visible before exec(), so
// Qt does not register it as the modal widget; look for it by type.
static QWidget* visibleWelcome() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<Welcome*>(widget) != nullptr && widget->isVisible()) return widget;
  }
  return nullptr;
}
#include "gui/app/startup.h"

// The settings every test here uses: INI files in a temporary folder, on
// every platform (Windows would otherwise use the registry, the user's own).
static QTemporaryDir settingsFolder;
static QSettings testSettings() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brantel Soft"),
                   QStringLiteral("Brantel Calc"));
}

struct StartResult {
  bool dialogShown = false;
  bool windowHiddenMeanwhile = false;
  bool windowShownAfter = false;
};

class TestStartup : public QObject {
  Q_OBJECT

 private:
  // Runs start-up, closing the welcome dialog if it appears.
  static StartResult start(QSettings& settings) {
    MainWindow window;
    StartResult result;
    QTimer poll;
    poll.setInterval(10);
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
#if defined(BRANTEL_GUI_PATH) && defined(Q_OS_UNIX)
  // Ended by the desktop (SIGTERM, or SIGHUP at logout), the window closes
  // as a user's close does: the program ends normally, its layout kept.
  void endSignalsCloseTheWindowAsAUserWould_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
  }
  void endSignalsCloseTheWindowAsAUserWould() {
    QFETCH(int, signal);
    QTemporaryDir home;
    // Not a first start: no welcome page waits for a click.
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("config/Brantel Soft")));
    QFile settings(home.filePath(QStringLiteral("config/Brantel Soft/Brantel Calc.conf")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nWelcome=true\n");
    settings.close();
    // The Variables panel shown, floating beside the narrow window.
    const QDir data(home.filePath(QStringLiteral("data/Brantel Soft/Brantel Calc")));
    QVERIFY(data.mkpath(QStringLiteral(".")));
    QFile layout(data.filePath(QStringLiteral("window.ini")));
    QVERIFY(layout.open(QIODevice::WriteOnly));
    layout.write("[inspector]\nvisible=true\n");
    layout.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    // What a sanitized build of the whole program leaves to the system at
    // its end is not what this test is about (the widget tests look for
    // leaks in the window's own code).
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    QProcess window;
    window.setProcessEnvironment(environment);
    window.start(QStringLiteral(BRANTEL_GUI_PATH), QStringList());
    QVERIFY(window.waitForStarted());
    // Up once it keeps its session.
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(data.filePath(QStringLiteral("sessions")))
                                  .entryList({QStringLiteral("*.calc")}, QDir::Files)
                                  .isEmpty(),
                             20000);
    ::kill(pid_t(window.processId()), signal);
    QVERIFY(window.waitForFinished(20000));
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), 0);
    // Kept as a user's close keeps it: the panel was shown.
    const QSettings kept(data.filePath(QStringLiteral("window.ini")), QSettings::IniFormat);
    QVERIFY(kept.contains(QStringLiteral("window/geometry")));
    QCOMPARE(kept.value(QStringLiteral("inspector/visible")).toBool(), true);
  }
#endif

  void initTestCase() {
    QVERIFY(settingsFolder.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
  }

  void init() {
    QTest::failOnWarning(QRegularExpression(QStringLiteral("No matching signal")));
    testSettings().clear();
  }

  void settingsStayInTheTestFolder() {
    QSettings settings = testSettings();
    QVERIFY(settings.fileName().startsWith(settingsFolder.path()));
  }

  void firstStartShowsTheWelcomeDialogFirst() {
    QSettings settings = testSettings();
    QVERIFY(!settings.contains(QStringLiteral("Welcome")));
    const StartResult result = start(settings);
    QVERIFY(result.dialogShown);
    QVERIFY(result.windowHiddenMeanwhile);
    QVERIFY(result.windowShownAfter);
    QCOMPARE(settings.value(QStringLiteral("Welcome")).toBool(), true);
  }

  void laterStartShowsNoDialog() {
    QSettings settings = testSettings();
    settings.setValue(QStringLiteral("Welcome"), true);
    const StartResult result = start(settings);
    QVERIFY(!result.dialogShown);
    QVERIFY(result.windowShownAfter);
  }

  void storedFalseShowsTheDialogAgain() {
    QSettings settings = testSettings();
    settings.setValue(QStringLiteral("Welcome"), false);
    const StartResult result = start(settings);
    QVERIFY(result.dialogShown);
    QCOMPARE(settings.value(QStringLiteral("Welcome")).toBool(), true);
  }

  // Files in the settings' place that must never be opened: a FIFO would
  // block start-up for ever, a device or folder would be replaced on save.
  void unusableSettingsFilesAreLeftAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("usable");
    QTest::newRow("missing") << "missing" << true;
    QTest::newRow("regular file") << "file" << true;
    QTest::newRow("link to a regular file") << "link to file" << true;
    QTest::newRow("fifo") << "fifo" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("link to a device") << "link to device" << false;
    QTest::newRow("organisation file is a fifo") << "organisation fifo" << false;
  }

  void unusableSettingsFilesAreLeftAlone() {
    QFETCH(QString, kind);
    QFETCH(bool, usable);
    const QString folder = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Brantel Soft");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/Brantel Calc.conf");
    const QString organisationPath = folder + QStringLiteral(".conf");
    const QString target = folder + QStringLiteral("/target.conf");
    QFile::remove(path);
    if (kind == QLatin1String("file")) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("link to file")) {
      QFile file(target);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QVERIFY(QFile::link(target, path));
    } else if (kind == QLatin1String("fifo")) {
      QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
      QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("link to device")) {
      QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
    } else if (kind == QLatin1String("organisation fifo")) {
      QCOMPARE(mkfifo(QFile::encodeName(organisationPath).constData(), 0600), 0);
    }
    const bool result = settingsStoreUsable(QStringLiteral("Brantel Soft"), QStringLiteral("Brantel Calc"));
    QDir(path).removeRecursively();
    QFile::remove(path);
    QFile::remove(organisationPath);
    QFile::remove(target);
    QCOMPARE(result, usable);
  }

  void withoutASettingsStoreEveryStartIsAFirstStart() {
    MainWindow window;
    bool dialogShown = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (QWidget* modal = visibleWelcome()) {
        dialogShown = true;
        modal->close();
      }
    });
    poll.start();
    showOnStart(window, nullptr);
    QVERIFY(dialogShown);
    QVERIFY(window.isVisible());
  }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
