// SPDX-License-Identifier: MIT
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "gui/history.h"

// Checks the input history through its file and through its line encoding. One test fills a
// history, lets it go out of scope and loads the file into a second one, so the two share nothing
// but the file. The other sends single inputs through encodeLine and back through decodeLine, with
// no file involved.
class TestHistory : public QObject {
  Q_OBJECT

 private slots:
  void historyKeepsTheNewestThousand() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history"));
    {
      InputHistory history;
      history.attachFile(path);
      for (int i = 0; i < 2500; ++i) history.add(QString::number(i));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file may run to twice the capacity, while the entries loaded from it are cut to the
    // newest ones: of 0 to 2499 the last thousand remain, so the first is 2500 - 1000 = 1500.
    QVERIFY(file.readAll().count('\n') <= 2 * InputHistory::capacity);
    InputHistory again;
    again.attachFile(path);
    QCOMPARE(again.entries().size(), InputHistory::capacity);
    QCOMPARE(again.entries().first(), QStringLiteral("1500"));
    QCOMPARE(again.entries().last(), QStringLiteral("2499"));
  }

  void linesRoundTrip_data() {
    QTest::addColumn<QString>("input");
    QTest::newRow("plain") << "1+1";
    QTest::newRow("backslashes") << "x = \\n \\\\";
    QTest::newRow("line breaks") << "two\nlines\r\n";
    QTest::newRow("trailing backslash") << "a\\";
  }

  void linesRoundTrip() {
    QFETCH(QString, input);
    const QString line = InputHistory::encodeLine(input);
    QVERIFY(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')));
    QCOMPARE(InputHistory::decodeLine(line), input);
  }
};

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
