// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "gui/sessionexport.h"
#include "gui/sessionfile.h"

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using session::Entry;
using session::Recorded;

namespace {

// Returns the path so that a call can stand directly as the argument of session::read. A failed
// open or a short write ends the whole run through qFatal, because QVERIFY returns without a value
// and so does not fit a function that returns a string.
QString writeTo(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
  const QString path = folder.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
  return path;
}

}  // namespace

// Checks the session file format in both directions and the paths around it. session::write and
// session::parse are tested on text in memory, session::read on real paths with its error
// messages, and the remaining tests cover dropped files and the exports. A test with a _data
// partner runs once per row, and those that need files make their own temporary folder, so no test
// depends on what another left behind.
class TestSessionFile : public QObject {
  Q_OBJECT

 private slots:
  void writesInputsWithTheirOutputs() {
    const QByteArray text = session::write({{QStringLiteral("x = 2"), QStringLiteral("2"), false},
                                            {QStringLiteral("y"), QStringLiteral("near line 2: Variable \"y\" is undefined"), true},
                                            {QStringLiteral("#x"), QStringLiteral("near line 3: Value Error"), true},
                                            {QStringLiteral(" 1"), QStringLiteral("1"), false},
                                            {QStringLiteral("caf\u00E9"), QString(), false}});
    // An input that starts with "#" or a blank gets one more blank in front: "#x" becomes " #x",
    // which no reader takes for a comment, and " 1" becomes "  1", so taking one blank off
    // restores both. An output is written the same way whether it is a result or an error, and an
    // empty one still gets its "# " line.
    QCOMPARE(text, QByteArray("#!/usr/bin/env -S brantel-calc-cli -f\n"
                              "x = 2\n# 2\n"
                              "y\n# near line 2: Variable \"y\" is undefined\n"
                              " #x\n# near line 3: Value Error\n"
                              "  1\n# 1\n"
                              "caf\xC3\xA9\n# \n"));
  }

  // What was written reads back as it was, inputs that start with "#" or
  // a blank and empty ones included.
  void readsBackWhatItWrote() {
    const QList<Entry> entries{{QStringLiteral("#x"), QStringLiteral("a")},  {QStringLiteral(" 1"), QStringLiteral("1")},
                               {QString(), QStringLiteral("<UNDEFINED>")},   {QStringLiteral("  "), QString()},
                               {QStringLiteral("o.a = 1"), QStringLiteral("1")}};
    // The empty input is the hard case here: the parser drops blank lines as spacing, so the
    // writer has to put something on the line that tells an empty input from such a gap.
    const QList<Recorded> read = session::parse(QString::fromUtf8(session::write(entries)));
    QCOMPARE(read.size(), entries.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
      QCOMPARE(read[i].input, entries[i].input);
      // Compared as an optional, so that an output recorded as empty and an output not recorded at
      // all stay different; the entry with two blanks has an empty one.
      QCOMPARE(read[i].output, std::optional<QString>(entries[i].output));
    }
  }

  // A hand-written file: comments, blank lines for spacing, Windows line
  // ends, inputs without outputs, and a comment after an output.
  void readsHandWrittenFiles() {
    const QList<Recorded> read = session::parse(QStringLiteral("# a comment first\r\n"
                                                               "x = 1\r\n"
                                                               "\r\n"
                                                               "y = x + 1\n"
                                                               "# 2\n"
                                                               "# said again, a comment\n"
                                                               "#no blank: a comment\n"
                                                               "exit\n"
                                                               "\n"));
    // Nine lines give three inputs. "# 2" is an output because it directly follows an input; the
    // "# " line after it is a comment because that input has its output already, and "#no blank"
    // is one because the blank is absent.
    QCOMPARE(read.size(), 3);
    QCOMPARE(read[0].input, QStringLiteral("x = 1"));
    QVERIFY(!read[0].output);
    QCOMPARE(read[1].input, QStringLiteral("y = x + 1"));
    QCOMPARE(read[1].output, std::optional<QString>(QStringLiteral("2")));
    QCOMPARE(read[2].input, QStringLiteral("exit"));
    QVERIFY(!read[2].output);
  }

  void comparesErrorsWithoutTheirLineNumbers_data() {
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<bool>("same");
    QTest::newRow("same number") << "3" << "3" << true;
    QTest::newRow("other number") << "3" << "4" << false;
    QTest::newRow("error elsewhere") << "near line 7: Value Error" << "near line 2: Value Error" << true;
    QTest::newRow("other error") << "near line 2: Bad number" << "near line 2: Value Error" << false;
    // The "near line" part may also be absent on one side. What follows it decides, so this pair
    // is equal, while a plain number against an error in the next row is not.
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
    // The length is given because the bytes contain a zero, at which a plain string literal would
    // end: six bytes of "1 + 1" with its line end and three more make 9.
    if (what == QLatin1String("binary")) writeTo(folder, what + ".calc", QByteArray("1 + 1\n\0\x01\x02", 9));
    // A lone E9 byte begins a longer UTF-8 sequence that the line end breaks off, so the text is
    // invalid as UTF-8.
    if (what == QLatin1String("latin-1")) writeTo(folder, what + ".calc", "caf\xE9\n");
    // One byte more than 16 MB, so this row sits right at the edge of the limit.
    if (what == QLatin1String("too large")) writeTo(folder, what + ".calc", QByteArray((16 << 20) + 1, '1'));
    if (what == QLatin1String("too many inputs")) {
      QByteArray lines;
      // A million lines of two bytes are 2,000,000 bytes, well below the size limit, so it has to
      // be the count of inputs that refuses this file.
      for (int i = 0; i < 1'000'000; ++i) lines += "1\n";
      writeTo(folder, what + ".calc", lines);
    }
#ifndef Q_OS_WIN
    // Opening a FIFO for reading normally waits for a writer, and there is none here. The kind of
    // file must therefore be found out before it is opened, or this row would hang.
    if (what == QLatin1String("fifo")) QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    const session::Read read = session::read(path);
    QCOMPARE(read.error, message);
    QVERIFY(read.inputs.isEmpty());
  }

#ifndef Q_OS_WIN
  void refusesDevices() {
    // The device reports no useful size and its data has no end, so neither a size check nor
    // reading to the end could produce this answer.
    const session::Read read = session::read(QStringLiteral("/dev/zero"));
    QCOMPARE(read.error, QStringLiteral("zero is not a regular file."));
  }
#endif

  void readsAFileWithAByteOrderMark() {
    QTemporaryDir folder;
    // The literal is in two pieces because a hex escape takes in every hex digit that follows:
    // written as one, the "1" would become part of the last escape.
    const session::Read read = session::read(writeTo(folder, "bom.calc", "\xEF\xBB\xBF" "1 + 1\n# 2\n"));
    QVERIFY(read.error.isEmpty());
    QCOMPARE(read.inputs.size(), 1);
    QCOMPARE(read.inputs[0].input, QStringLiteral("1 + 1"));
  }

  void findsSessionFilesAmongDroppedUrls() {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.calc")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt")),
                  QUrl(QStringLiteral("https://example.org/c.calc"))});
    // The second URL has another extension and the third is not a local file, so one path remains.
    QCOMPARE(session::filesIn(&mime), QStringList{QStringLiteral("/tmp/a.calc")});
    mime.setText(QStringLiteral("/tmp/a.calc"));
    mime.setUrls({});
    // Text that merely looks like a path to a session file does not count as a dropped file.
    QVERIFY(session::filesIn(&mime).isEmpty());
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
    // Input and output are both escaped, so "<UNDEFINED>" appears as text and does not vanish as
    // an unknown tag.
    QVERIFY(html.contains("<p>&gt;&gt; a&lt;b\n<br>&lt;UNDEFINED&gt;<br></p>"));
    QVERIFY(html.contains("<span style=\"color:#ff0000;\">near line 2: Value Error</span>"));
    QVERIFY(html.contains("<p>&gt;&gt; x\n<br>3<br><span style=\"color:#808080;\">was: 4</span><br></p>"));
    QVERIFY(html.contains("<p>&gt;&gt; exit\n<br><span style=\"color:#808080;\">skipped</span><br></p>"));
    QVERIFY(!html.contains("a<b"));
    const QByteArray transcript = ">> a<b\n<UNDEFINED>\n>> ```\nnear line 2: Value Error\n>> x\n3\nwas: 4\n>> exit\nskipped\n";
    QCOMPARE(session::exported(entries, session::ExportFormat::Text), transcript);
    // The fence has four backticks because one of the inputs is itself three backticks and would
    // close a fence of three.
    QCOMPARE(session::exported(entries, session::ExportFormat::Markdown),
             "# Brantel Calc session\n\n````text\n" + transcript + "````\n");
    // A saved session holds what ran, without notes.
    QCOMPARE(session::write(entries).count('\n'), 7);
  }
};

QTEST_MAIN(TestSessionFile)
#include "tst_sessionfile.moc"
