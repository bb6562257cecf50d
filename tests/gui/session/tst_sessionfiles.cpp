// SPDX-License-Identifier: MIT
// The session's files and the File menu, each on its own, without the
// window: opening and saving, the sessions left offered and continued, and
// the menu following the setting and the sessions it offers.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "frontend/sessionfile.h"
#include "gui/session/filemenu.h"
#include "gui/session/session.h"
#include "gui/session/sessionfiles.h"

#ifndef Q_OS_WIN
#include "tests/support/file_size_limit.h"
#endif

namespace {

QStringList inputsOf(const Session& session) {
  QStringList inputs;
  for (const frontend::Entry& entry : session.transcript()) inputs << QString::fromStdString(entry.input);
  return inputs;
}

// When a progress dialog first showed, on `clock`.
class ShownAt : public QObject {
 public:
  explicit ShownAt(const QElapsedTimer& clock) : clock_(clock) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (at < 0 && event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched) != nullptr) {
      at = clock_.elapsed();
    }
    return false;
  }
  qint64 at = -1;

 private:
  const QElapsedTimer& clock_;
};

// Runs the inputs in a session kept in `folder`, and ends it.
void leaveASession(const QString& folder, const QStringList& inputs) {
  QWidget window;
  Session session;
  SessionFiles files(session, &window);
  files.keepIn(folder, {});
  for (const QString& input : inputs) session.evaluate(input);
}

}  // namespace

class TestSessionFiles : public QObject {
  Q_OBJECT

 private slots:
  void savedSessionOpensAgain() {
    QTemporaryDir folder;
    QWidget window;
    Session session;
    SessionFiles files(session, &window);
    files.keepIn(folder.path(), folder.filePath(QStringLiteral("state.ini")));
    session.evaluate(QStringLiteral("a = 2"));
    session.evaluate(QStringLiteral("a \u00d7 3"));
    const QString saved = folder.filePath(QStringLiteral("saved.calc"));
    QCOMPARE(files.saveSession(saved), QString());
    QCOMPARE(files.recentFiles(), QStringList{saved});

    Session other;
    SessionFiles opening(other, &window);
    QCOMPARE(opening.openSession(saved), QString());
    QCOMPARE(inputsOf(other), QStringList({"a = 2", "a * 3"}));
    QCOMPARE(QString::fromStdString(other.transcript()[1].output), QStringLiteral("6"));
  }

  // A session kept in a folder is offered there once its files have gone,
  // and continued by the next, which then holds all of it.
  void aSessionLeftIsContinued() {
    QTemporaryDir folder;
    leaveASession(folder.path(), {QStringLiteral("kept = 1"), QStringLiteral("kept + 1")});
    QWidget window;
    Session next;
    SessionFiles files(next, &window);
    files.keepIn(folder.path(), {});
    QCOMPARE(files.offered().size(), std::size_t(1));
    const QString log = files.previousSession();
    QCOMPARE(files.continueSession(log), QString());
    QCOMPARE(inputsOf(next), QStringList({"kept = 1", "kept + 1"}));
    QVERIFY(!QFile::exists(log));
    QVERIFY(files.previousSessions().isEmpty());
  }

  // A log that takes long to read shows the progress at once, not only
  // once its inputs run.
  void aLongContinueShowsItsProgressAtOnce() {
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("sessions")));
    std::string text = std::string(frontend::sessionfile::firstLine) + '\n';
    for (int i = 0; i < 1'000'000; ++i) frontend::sessionfile::appendEntry(text, "n = " + std::to_string(i), std::to_string(i));
    QFile log(folder.filePath(QStringLiteral("sessions/session-1.calc")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(text.data(), qint64(text.size()));
    log.close();
    QVERIFY(log.size() > 16 << 20);
    QWidget window;
    Session session;
    SessionFiles files(session, &window);
    files.keepIn(folder.path(), {});
    QElapsedTimer clock;
    ShownAt shown(clock);
    qApp->installEventFilter(&shown);
    clock.start();
    QCOMPARE(files.continueSession(log.fileName()), QString());
    qApp->removeEventFilter(&shown);
    QVERIFY(shown.at >= 0);
    QVERIFY2(shown.at < 500, qPrintable(QString::number(shown.at)));
    QCOMPARE(session.transcript().size(), std::size_t(1'000'000));
  }

  // A replay that takes long shows its progress and can be stopped between
  // two inputs, however few and costly they are (each of these doubles an
  // object); what ran stays.
  void aLongReplayCanBeStopped() {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("long.calc")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Object o\n");
    for (int i = 1; i <= 40; ++i) file.write("o.a" + QByteArray::number(i) + " = o\n");
    file.close();
    QWidget window;
    Session session;
    SessionFiles files(session, &window);
    bool stopped = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (auto* progress = window.findChild<QProgressDialog*>(QStringLiteral("replayProgress"))) {
        progress->cancel();
        stopped = true;
      }
    });
    poll.start();
    QCOMPARE(files.openSession(file.fileName()), QString());
    QVERIFY(stopped);
    const std::size_t ran = session.transcript().size();
    QVERIFY(ran < 41);
    session.evaluate(QStringLiteral("o.a1.a1"));
    QCOMPARE(QString::fromStdString(session.transcript()[ran].output),
             QStringLiteral("near line %1: Variable is undefined").arg(ran + 1));
  }

  // Two windows asked to continue one session: the first takes it, the
  // second is told so and keeps its own session as it was.
  void oneWindowContinuesASessionAtATime() {
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("sessions")));
    std::string text = std::string(frontend::sessionfile::firstLine) + '\n';
    for (int i = 0; i < 5'000; ++i) frontend::sessionfile::appendEntry(text, "n = " + std::to_string(i), std::to_string(i));
    QFile log(folder.filePath(QStringLiteral("sessions/session-1.calc")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(text.data(), qint64(text.size()));
    log.close();
    QWidget window;
    Session firstSession;
    SessionFiles first(firstSession, &window);
    first.keepIn(folder.path(), {});
    Session secondSession;
    SessionFiles second(secondSession, &window);
    second.keepIn(folder.path(), {});
    QCOMPARE(second.previousSession(), log.fileName());
    // The second asks while the first's Continue runs.
    first.setProgressDelay(0);
    QString refused;
    QTimer::singleShot(0, [&] { refused = second.continueSession(log.fileName()); });
    QCOMPARE(first.continueSession(log.fileName()), QString());
    QTRY_VERIFY(!refused.isEmpty());
    QCOMPARE(refused, QStringLiteral("Another window is continuing that session."));
    QVERIFY(secondSession.transcript().empty());
    QCOMPARE(firstSession.transcript().size(), std::size_t(5'000));
    QVERIFY(!QFile::exists(log.fileName()));
  }

#ifndef Q_OS_WIN
  // Save and Export on a full disk say so and leave the file they would
  // have replaced as it was.
  void savingOnAFullDiskKeepsTheOldFile() {
    QTemporaryDir folder;
    QWidget window;
    Session session;
    SessionFiles files(session, &window);
    for (int i = 0; i < 50; ++i) session.evaluate(QStringLiteral("%1 + 1").arg(i));
    const QString path = folder.filePath(QStringLiteral("prev.calc"));
    QCOMPARE(files.saveSession(path), QString());
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    session.evaluate(QStringLiteral("more"));
    const QString page = folder.filePath(QStringLiteral("prev.html"));
    QCOMPARE(files.exportSession(page), QString());
    {
      const FileSizeLimit full(64);
      QVERIFY(files.saveSession(path).startsWith(QStringLiteral("prev.calc cannot be written: ")));
      QVERIFY(files.exportSession(page).startsWith(QStringLiteral("prev.html cannot be written: ")));
    }
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), before);
    QVERIFY(QFileInfo(page).size() > 64);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2);
  }
#endif

  void theMenuFollowsTheFiles() {
    QTemporaryDir folder;
    leaveASession(folder.path(), {QStringLiteral("a & b")});
    QWidget window;
    Session session;
    SessionFiles files(session, &window);
    FileMenu menu(files, &window);
    QMenu* file = menu.create();
    auto* atStart = file->findChild<QAction*>(QStringLiteral("actionContinueAtStart"));
    QVERIFY(atStart != nullptr && !atStart->isChecked());
    QVERIFY(!file->findChild<QAction*>(QStringLiteral("actionContinue"))->isEnabled());
    files.keepIn(folder.path(), folder.filePath(QStringLiteral("state.ini")));
    QVERIFY(file->findChild<QAction*>(QStringLiteral("actionContinue"))->isEnabled());
    atStart->trigger();
    QVERIFY(files.continuesAtStart());
    files.setContinuesAtStart(false);
    QVERIFY(!atStart->isChecked());
    // Each session offered, its "&" kept from being taken for a key.
    auto* offered = file->findChild<QMenu*>(QStringLiteral("menuContinue"));
    QMetaObject::invokeMethod(offered, "aboutToShow");
    QCOMPARE(offered->actions().size(), 1);
    QVERIFY(offered->actions().first()->text().endsWith(QStringLiteral("1 input: a && b")));
  }
};

QTEST_MAIN(TestSessionFiles)
#include "tst_sessionfiles.moc"
