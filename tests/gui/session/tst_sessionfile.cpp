// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "gui/session/sessionfile.h"
#include "gui/session/sessionlog.h"
#include "frontend/sessionkeeper.h"

#ifndef Q_OS_WIN
#include <sys/stat.h>

#include "tests/support/file_size_limit.h"
#endif

using sessionfile::Recorded;

namespace {

// Tests how session files are read, which dropped files count as sessions, and which logs in a
// folder are offered as ended. Most tests use writeTo to put exact bytes in a temporary folder,
// then compare the inputs or the message that read returns. The last one goes through SessionLog
// and a SessionKeeper instead, because whether a log is in use depends on a lock held by a running
// keeper. A failed write in writeTo ends the whole run, so no test goes on with a file that is not
// there.
QString writeTo(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
  const QString path = folder.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
  return path;
}

}  // namespace

class TestSessionFile : public QObject {
  Q_OBJECT

 private slots:
  // The window's own log is read whatever it holds, beyond the limits of a
  // chosen file, and without a last line that a failed write left torn.
  void readsAWindowsLogWhateverItsSize() {
    QTemporaryDir folder;
    QByteArray text("#!/usr/bin/env -S brantel-calc-cli -f\n");
    for (int i = 0; i < 1'000'000; ++i) text += "1\n# 1\n";
    // One input of 17 MB, after a million short ones: the log exceeds both the 16 MB and the
    // 100000 inputs allowed for a chosen file.
    text += QByteArray(17 << 20, '1') + "\n# 17\n";
    // With no line break at its end this is the torn line, and it must not count as an input.
    text += "1+1+";
    const QString path = writeTo(folder, "log.calc", text);
    QVERIFY(!sessionfile::read(path).error.isEmpty());
    const sessionfile::Read log = sessionfile::read(path, sessionfile::Source::Log);
    QCOMPARE(log.error, QString());
    // The million short inputs and the long one.
    QCOMPARE(log.inputs.size(), std::size_t(1'000'001));
    QCOMPARE(log.inputs.back().input.size(), std::size_t(17) << 20);
    // The output comes from the "# 17" line and is not calculated; a number of 17 million ones is
    // not 17.
    QCOMPARE(log.inputs.back().output, std::optional<std::string>("17"));
  }

  // Whatever a path names, reading it answers at once: a clear message for
  // anything that is not a session, nothing read from a FIFO or device.
  void refusesWhatIsNoSessionFile_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing" << "missing.calc cannot be found.";
    QTest::newRow("folder") << "folder" << "folder.calc is a folder, not a session file.";
    QTest::newRow("binary") << "binary" << "binary.calc is not a text file.";
    QTest::newRow("latin-1") << "latin-1" << "latin-1.calc is not UTF-8 text.";
    QTest::newRow("too large") << "too large" << "too large.calc is too large to open as a session (more than 16 MB).";
    QTest::newRow("too many inputs") << "too many inputs"
                                     << "too many inputs.calc holds more than 100000 inputs, too many to open as a session.";
#ifndef Q_OS_WIN
    QTest::newRow("fifo") << "fifo" << "fifo.calc is not a regular file.";
#endif
  }
  void refusesWhatIsNoSessionFile() {
    QFETCH(QString, what);
    QFETCH(QString, message);
    QTemporaryDir folder;
    const QString path = folder.filePath(what + QStringLiteral(".calc"));
    if (what == QLatin1String("folder")) QVERIFY(QDir(folder.path()).mkdir(what + QStringLiteral(".calc")));
    // The length is given because the text contains a zero byte, where a plain C string would end:
    // six bytes of ordinary text, then three that are not.
    if (what == QLatin1String("binary")) writeTo(folder, what + ".calc", QByteArray("1 + 1\n\0\x01\x02", 9));
    // In UTF-8 the byte E9 starts a sequence of three, and the line break after it cannot continue
    // one.
    if (what == QLatin1String("latin-1")) writeTo(folder, what + ".calc", "caf\xE9\n");
    // One byte over the limit of 16 MB.
    if (what == QLatin1String("too large")) writeTo(folder, what + ".calc", QByteArray((16 << 20) + 1, '1'));
    if (what == QLatin1String("too many inputs")) {
      QByteArray lines;
      // Two million bytes in all, well under 16 MB, so only the number of inputs can be the reason
      // to refuse it.
      for (int i = 0; i < 1'000'000; ++i) lines += "1\n";
      writeTo(folder, what + ".calc", lines);
    }
#ifndef Q_OS_WIN
    // Opening a FIFO for reading normally waits for a writer, and there is none here. Its kind has
    // to be found out without such an open, or the test would hang.
    if (what == QLatin1String("fifo")) QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    const sessionfile::Read read = sessionfile::read(path);
    QCOMPARE(read.error, message);
    QVERIFY(read.inputs.empty());
  }

#ifndef Q_OS_WIN
  void refusesDevices() {
    // This device never reaches an end, so a reader that looked for one would not return.
    const sessionfile::Read read = sessionfile::read(QStringLiteral("/dev/zero"));
    QCOMPARE(read.error, QStringLiteral("zero is not a regular file."));
  }
#endif

  void readsAFileWithAByteOrderMark() {
    QTemporaryDir folder;
    // The literal is in two parts because a hex escape takes every hex digit that follows: "\xBF1"
    // would be read as one escape.
    const sessionfile::Read read = sessionfile::read(writeTo(folder, "bom.calc", "\xEF\xBB\xBF" "1 + 1\n# 2\n"));
    QVERIFY(read.error.isEmpty());
    QCOMPARE(read.inputs.size(), std::size_t(1));
    QCOMPARE(read.inputs[0].input, "1 + 1");
  }

  void findsSessionFilesAmongDroppedUrls() {
    QMimeData mime;
    // Only the first counts: the second has another ending, and the third is not a local file.
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.calc")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt")),
                  QUrl(QStringLiteral("https://example.org/c.calc"))});
    QCOMPARE(sessionfile::filesIn(&mime), QStringList{QStringLiteral("/tmp/a.calc")});
    mime.setText(QStringLiteral("/tmp/a.calc"));
    // A path given as plain text, with no URL, is not taken for a dropped file.
    mime.setUrls({});
    QVERIFY(sessionfile::filesIn(&mime).isEmpty());
  }

  // Whether a log's window is still open is the system's lock, not a
  // process id written in a file: a lock file naming a live process (as
  // after a kill, when the next window has the same id) is no holder.
  void aLogIsInUseOnlyWhileItsWindowHoldsIt() {
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("sessions")));
    const QString ended = folder.filePath(QStringLiteral("sessions/session-1.calc"));
    writeTo(folder, "sessions/session-1.calc", "#!/usr/bin/env -S brantel-calc-cli -f\n1\n# 1\n");
    // Names this very process, which is surely alive, so a check that trusted the id would leave
    // the log out of the list.
    writeTo(folder, "sessions/session-1.calc.lock", QByteArray::number(QCoreApplication::applicationPid()) + "\nbrantel-calc\nhost\n");
    const auto endedIn = [&folder] {
      QStringList logs;
      for (const SessionLog::Ended& log : SessionLog::ended(folder.path())) logs << log.path;
      return logs;
    };
    QCOMPARE(endedIn(), QStringList{ended});
    const auto store = SessionLog::logsIn(folder.path());
    // The keeper must stay alive until the last check. It holds its own log in the same folder,
    // and that log must be missing from the list although it has an input.
    frontend::SessionKeeper open(*store);
    QVERIFY(open.start());
    QVERIFY(open.append("2\n# 2\n"));
    QCOMPARE(endedIn(), QStringList{ended});
  }
};

QTEST_MAIN(TestSessionFile)
#include "tst_sessionfile.moc"
