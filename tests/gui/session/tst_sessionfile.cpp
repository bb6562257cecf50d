// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "gui/session/sessionexport.h"
#include "gui/session/sessionfile.h"
#include "gui/session/sessionlog.h"

#ifndef Q_OS_WIN
#include <sys/stat.h>

#include "tests/support/file_size_limit.h"
#endif

using session::Entry;
using session::Recorded;

namespace {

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
  // What was written reads back as it was, inputs that start with "#" or
  // a blank and empty ones included, and skipped ones left out. (The
  // format's own rule is tested with the shared library.)
  void readsBackWhatItWrote() {
    const QList<Entry> entries{{QStringLiteral("#x"), QStringLiteral("a")},  {QStringLiteral(" 1"), QStringLiteral("1")},
                               {QString(), QStringLiteral("<UNDEFINED>")},   {QStringLiteral("  "), QString()},
                               {QStringLiteral("o.a = 1"), QStringLiteral("1")},
                               {QStringLiteral("caf\u00E9 \u03C0"), QStringLiteral("\u00D7")}};
    QList<Entry> written = entries;
    written.insert(1, {QStringLiteral("exit"), QString(), false, QStringLiteral("skipped"), true});
    const QList<Recorded> read = session::parse(QString::fromUtf8(session::write(written)));
    QCOMPARE(read.size(), entries.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
      QCOMPARE(read[i].input, entries[i].input);
      QCOMPARE(read[i].output, std::optional<QString>(entries[i].output));
    }
  }

  // The window's own log is read whatever it holds, beyond the limits of a
  // chosen file, and without a last line that a failed write left torn.
  void readsAWindowsLogWhateverItsSize() {
    QTemporaryDir folder;
    QByteArray text("#!/usr/bin/env -S brantel-calc-cli -f\n");
    for (int i = 0; i < 1'000'000; ++i) text += "1\n# 1\n";
    text += QByteArray(17 << 20, '1') + "\n# 17\n";
    text += "1+1+";
    const QString path = writeTo(folder, "log.calc", text);
    QVERIFY(!session::read(path).error.isEmpty());
    const session::Read log = session::read(path, session::Source::Log);
    QCOMPARE(log.error, QString());
    QCOMPARE(log.inputs.size(), 1'000'001);
    QCOMPARE(log.inputs.last().input.size(), 17 << 20);
    QCOMPARE(log.inputs.last().output, std::optional<QString>(QStringLiteral("17")));
  }

  void comparesErrorsWithoutTheirLineNumbers_data() {
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<bool>("same");
    QTest::newRow("same number") << "3" << "3" << true;
    QTest::newRow("other number") << "3" << "4" << false;
    QTest::newRow("error elsewhere") << "near line 7: Value Error" << "near line 2: Value Error" << true;
    QTest::newRow("other error") << "near line 2: Bad number" << "near line 2: Value Error" << false;
    QTest::newRow("error for a number") << "near line 1: Value Error" << "Value Error" << true;
    QTest::newRow("number for an error") << "2" << "near line 2: Value Error" << false;
  }
  void comparesErrorsWithoutTheirLineNumbers() {
    QFETCH(QString, now);
    QFETCH(QString, recorded);
    QFETCH(bool, same);
    QCOMPARE(session::sameOutcome(now, recorded), same);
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
    if (what == QLatin1String("binary")) writeTo(folder, what + ".calc", QByteArray("1 + 1\n\0\x01\x02", 9));
    if (what == QLatin1String("latin-1")) writeTo(folder, what + ".calc", "caf\xE9\n");
    if (what == QLatin1String("too large")) writeTo(folder, what + ".calc", QByteArray((16 << 20) + 1, '1'));
    if (what == QLatin1String("too many inputs")) {
      QByteArray lines;
      for (int i = 0; i < 1'000'000; ++i) lines += "1\n";
      writeTo(folder, what + ".calc", lines);
    }
#ifndef Q_OS_WIN
    if (what == QLatin1String("fifo")) QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    const session::Read read = session::read(path);
    QCOMPARE(read.error, message);
    QVERIFY(read.inputs.isEmpty());
  }

#ifndef Q_OS_WIN
  void refusesDevices() {
    const session::Read read = session::read(QStringLiteral("/dev/zero"));
    QCOMPARE(read.error, QStringLiteral("zero is not a regular file."));
  }
#endif

  void readsAFileWithAByteOrderMark() {
    QTemporaryDir folder;
    const session::Read read = session::read(writeTo(folder, "bom.calc", "\xEF\xBB\xBF" "1 + 1\n# 2\n"));
    QVERIFY(read.error.isEmpty());
    QCOMPARE(read.inputs.size(), 1);
    QCOMPARE(read.inputs[0].input, QStringLiteral("1 + 1"));
  }

  void findsSessionFilesAmongDroppedUrls() {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.calc")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt")),
                  QUrl(QStringLiteral("https://example.org/c.calc"))});
    QCOMPARE(session::filesIn(&mime), QStringList{QStringLiteral("/tmp/a.calc")});
    mime.setText(QStringLiteral("/tmp/a.calc"));
    mime.setUrls({});
    QVERIFY(session::filesIn(&mime).isEmpty());
  }

#ifndef Q_OS_WIN
  // A disk that fills up: each append is whole or absent, so the log never
  // holds a torn line; what could not be written is written first once
  // there is room, and nothing is lost.
  void aLogAppendIsWholeOrAbsent() {
    QTemporaryDir folder;
    SessionLog log;
    QVERIFY(log.start(folder.path()));
    const QList<Entry> first{{QStringLiteral("before = 1"), QStringLiteral("1")}};
    QVERIFY(log.append(first));
    const qint64 size = QFileInfo(log.path()).size();
    {
      const FileSizeLimit full(quint64(size) + 5);
      QVERIFY(!log.append({{QStringLiteral("during = 1+1+1+1"), QStringLiteral("4")}}));
      QCOMPARE(QFileInfo(log.path()).size(), size);
      QVERIFY(!log.complete());
    }
    QVERIFY(log.append({{QStringLiteral("after = 1"), QStringLiteral("1")}}));
    const session::Read read = session::read(log.path(), session::Source::Log);
    QStringList inputs;
    for (const Recorded& entry : read.inputs) inputs.append(entry.input);
    QCOMPARE(inputs, QStringList({"before = 1", "during = 1+1+1+1", "after = 1"}));
  }

  // A continued session's log goes only once this window's log holds all
  // of it, not while a full disk holds part of it back.
  void aContinuedLogGoesOnceThisOneHoldsIt() {
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("sessions")));
    const QString old = writeTo(folder, "sessions/session-1.calc", "#!/usr/bin/env -S brantel-calc-cli -f\n1\n# 1\n");
    SessionLog log;
    QVERIFY(log.start(folder.path()));
    log.continuing(old);
    {
      const FileSizeLimit full(quint64(QFileInfo(log.path()).size()));
      QVERIFY(!log.append({{QStringLiteral("1"), QStringLiteral("1")}}));
      log.continued(old);
      QVERIFY(QFile::exists(old));
    }
    QVERIFY(log.append({}));
    QVERIFY(!QFile::exists(old));
  }
#endif

  // Whether a log's window is still open is the system's lock, not a
  // process id written in a file: a lock file naming a live process (as
  // after a kill, when the next window has the same id) is no holder.
  void aLogIsInUseOnlyWhileItsWindowHoldsIt() {
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("sessions")));
    const QString ended = folder.filePath(QStringLiteral("sessions/session-1.calc"));
    writeTo(folder, "sessions/session-1.calc", "#!/usr/bin/env -S brantel-calc-cli -f\n1\n# 1\n");
    writeTo(folder, "sessions/session-1.calc.lock", QByteArray::number(QCoreApplication::applicationPid()) + "\nbrantel-calc\nhost\n");
    QCOMPARE(SessionLog::previous(folder.path()), ended);
    SessionLog open;
    QVERIFY(open.start(folder.path()));
    QVERIFY(open.append({{QStringLiteral("2"), QStringLiteral("2")}}));
    QCOMPARE(SessionLog::previous(folder.path()), ended);
  }

  void exportsByTheFileNamesExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::newRow("html") << "a.html" << int(session::ExportFormat::Html);
    QTest::newRow("htm") << "a.HTM" << int(session::ExportFormat::Html);
    QTest::newRow("markdown") << "a.md" << int(session::ExportFormat::Markdown);
    QTest::newRow("text") << "a.txt" << int(session::ExportFormat::Text);
    QTest::newRow("none") << "a" << int(session::ExportFormat::Text);
  }
  void exportsByTheFileNamesExtension() {
    QFETCH(QString, name);
    QFETCH(int, format);
    QCOMPARE(int(session::exportFormatFor(name)), format);
  }

  void exportsAsTheConsoleShows() {
    const QList<Entry> entries{{QStringLiteral("a<b"), QStringLiteral("<UNDEFINED>"), false},
                               {QStringLiteral("```"), QStringLiteral("near line 2: Value Error"), true},
                               {QStringLiteral("x"), QStringLiteral("3"), false, QStringLiteral("was: 4")},
                               {QStringLiteral("exit"), QString(), false, QStringLiteral("skipped"), true}};
    const QByteArray html = session::exported(entries, session::ExportFormat::Html, QStringLiteral("#ff0000"));
    QVERIFY(html.startsWith("<!DOCTYPE html>"));
    QVERIFY(html.contains("<p>&gt;&gt; a&lt;b\n<br>&lt;UNDEFINED&gt;<br></p>"));
    QVERIFY(html.contains("<span style=\"color:#ff0000;\">near line 2: Value Error</span>"));
    QVERIFY(html.contains("<p>&gt;&gt; x\n<br>3<br><span style=\"color:#808080;\">was: 4</span><br></p>"));
    QVERIFY(html.contains("<p>&gt;&gt; exit\n<br><span style=\"color:#808080;\">skipped</span><br></p>"));
    QVERIFY(!html.contains("a<b"));
    const QByteArray transcript = ">> a<b\n<UNDEFINED>\n>> ```\nnear line 2: Value Error\n>> x\n3\nwas: 4\n>> exit\nskipped\n";
    QCOMPARE(session::exported(entries, session::ExportFormat::Text), transcript);
    QCOMPARE(session::exported(entries, session::ExportFormat::Markdown),
             "# Brantel Calc session\n\n````text\n" + transcript + "````\n");
    // A saved session holds what ran, without notes.
    QCOMPARE(session::write(entries).count('\n'), 7);
    // Every entry whole, however long: the page is not laid out by the
    // console.
    const QString longInput = QStringLiteral("1") + QStringLiteral("+1").repeated(5'000);
    const QByteArray page = session::exported({{longInput, QStringLiteral("5001")}}, session::ExportFormat::Html);
    QVERIFY(page.contains(longInput.toUtf8()));
    QVERIFY(!page.contains("characters)"));
  }
};

QTEST_MAIN(TestSessionFile)
#include "tst_sessionfile.moc"
