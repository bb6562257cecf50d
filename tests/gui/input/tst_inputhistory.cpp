// SPDX-License-Identifier: MIT
#include <QFile>
#include <QTemporaryDir>
#include <QMap>
#include <QTest>
#include <QProcess>
#include <memory>
#include <vector>

#include "gui/input/inputhistory.h"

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
    QVERIFY(file.readAll().count('\n') <= 2 * InputHistory::capacity);
    InputHistory again;
    again.attachFile(path);
    QCOMPARE(again.entries().size(), InputHistory::capacity);
    QCOMPARE(again.entries().first(), QStringLiteral("1500"));
    QCOMPARE(again.entries().last(), QStringLiteral("2499"));
  }

  // Two windows that share the file, inputs alternating: compacting keeps
  // the newest entries of both, not one window's own list.
  void windowsKeepEachOthersInputs() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history"));
    InputHistory a;
    InputHistory b;
    a.attachFile(path);
    b.attachFile(path);
    for (int i = 0; i < 1500; ++i) {
      a.add(QStringLiteral("a%1").arg(i));
      b.add(QStringLiteral("b%1").arg(i));
    }
    InputHistory again;
    again.attachFile(path);
    QCOMPARE(again.entries().size(), InputHistory::capacity);
    for (int i = 0; i < 500; ++i) {
      QCOMPARE(again.entries().at(2 * i), QStringLiteral("a%1").arg(1000 + i));
      QCOMPARE(again.entries().at(2 * i + 1), QStringLiteral("b%1").arg(1000 + i));
    }
  }

  // Two processes writing at once, each compacting now and then: each one's
  // surviving entries are the newest it wrote, with no gap (a write lost to
  // a compaction would leave one).
  void processesWritingAtOnceLoseNothing() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history"));
    constexpr int each = 2500;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const char* name : {"a", "b"}) {
      auto& writer = writers.emplace_back(std::make_unique<QProcess>());
      writer->start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--append"), path, QLatin1String(name), QString::number(each)});
    }
    for (const auto& writer : writers) {
      QVERIFY(writer->waitForFinished(60'000));
      QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
      QCOMPARE(writer->exitCode(), 0);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QMap<QChar, QList<int>> kept;
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (!line.isEmpty()) kept[QLatin1Char(line.at(0))].append(line.mid(1).toInt());
    }
    // A writer that finished long before the other may have no entry left.
    QVERIFY(!kept.isEmpty());
    QVERIFY(kept.value('a').size() + kept.value('b').size() >= InputHistory::capacity);
    for (const QList<int>& numbers : kept) {
      QCOMPARE(numbers.last(), each - 1);
      for (qsizetype i = 1; i < numbers.size(); ++i) QCOMPARE(numbers.at(i), numbers.at(i - 1) + 1);
    }
  }

  // The newest thousand inputs survive whatever their length up to the
  // saved limit; a longer one is walked in its session only.
  void longInputsAreKeptUpToTheLimit() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history"));
    {
      InputHistory history;
      history.attachFile(path);
      for (int i = 0; i < 1200; ++i) {
        history.add(QString::number(i).rightJustified(InputHistory::longestSaved, QLatin1Char('1')));
      }
      history.add(QString(InputHistory::longestSaved + 1, QLatin1Char('7')));
      QCOMPARE(history.entries().last().size(), InputHistory::longestSaved + 1);
    }
    InputHistory again;
    again.attachFile(path);
    QCOMPARE(again.entries().size(), InputHistory::capacity);
    QVERIFY(again.entries().last().endsWith(QStringLiteral("1199")));
    QVERIFY(again.entries().first().endsWith(QStringLiteral("200")));
  }

  // Inputs of a million characters are not all kept in memory.
  void memoryHoldsAtMostItsShare() {
    InputHistory history;
    for (int i = 0; i < 40; ++i) history.add(QString(1'000'000, QLatin1Char('0' + i % 10)));
    qsizetype bytes = 0;
    for (const QString& entry : history.entries()) bytes += entry.toUtf8().size();
    QVERIFY(bytes <= InputHistory::mostBytes);
    QCOMPARE(history.entries().last(), QString(1'000'000, QLatin1Char('9')));
  }

  // Entries come back from the file as they were added: line breaks,
  // backslashes and characters beyond ASCII.
  void entriesRoundTripThroughTheFile() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history"));
    const QStringList inputs = {QStringLiteral("1+1"), QStringLiteral("x = \\n \\\\"),
                                QStringLiteral("two\nlines\r\n"), QStringLiteral("a\\"),
                                QStringLiteral("2\u00D7\u03C0")};
    {
      InputHistory history;
      history.attachFile(path);
      for (const QString& input : inputs) QVERIFY(history.add(input));
    }
    InputHistory again;
    again.attachFile(path);
    QCOMPARE(again.entries(), inputs);
  }
};

// With "--append FILE NAME COUNT", a writer for the test of processes
// writing at once: adds NAME0, NAME1, ... to the history in FILE.
int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() == 5 && arguments.at(1) == QLatin1String("--append")) {
    InputHistory history;
    history.attachFile(arguments.at(2));
    for (int i = 0; i < arguments.at(4).toInt(); ++i) history.add(arguments.at(3) + QString::number(i));
    return 0;
  }
  TestHistory test;
  return QTest::qExec(&test, argc, argv);
}
#include "tst_inputhistory.moc"
