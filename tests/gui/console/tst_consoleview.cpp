// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include "tests/gui/consoletext.h"
#include "gui/console/consoleview.h"

namespace {

script::Outcome result(const char* text) { return {false, text, {}}; }
script::Outcome failure(const char* text) { return {true, text, {}}; }

}  // namespace

class TestConsoleView : public QObject {
  Q_OBJECT

 private slots:
  void fragmentEscapesEveryText() {
    QCOMPARE(consoleFragment(QStringLiteral("a<b\n"), result("<UNDEFINED>")),
             QStringLiteral("&gt;&gt; a&lt;b\n<br>&lt;UNDEFINED&gt;<br>"));
    QCOMPARE(consoleFragment(QStringLiteral("&\n"), failure("near line 1: \"&\"")),
             QStringLiteral("&gt;&gt; &amp;\n<br><span style=\"color:#ff0000;\">near line 1: &quot;&amp;&quot;</span><br>"));
  }

  void eachEntryIsAParagraphOfItsOwn() {
    // One growing paragraph is laid out anew on every entry; the console
    // must stay as quick at the 100,000th entry as at the first.
    ConsoleView console;
    console.addEntry(QStringLiteral("0 + 1\n"), result("1"));
    console.addEntry(QStringLiteral("x\n"), failure("near line 2: Variable \"x\" is undefined"));
    console.addEntry(QStringLiteral("2 + 1\n"), result("3"));
    QCOMPARE(console.document()->blockCount(), 4);
    QCOMPARE(console.document()->lastBlock().text(), QString());
    QCOMPARE(consoleLines(console), QStringList({">> 0 + 1", "1", ">> x", "near line 2: Variable \"x\" is undefined",
                                            ">> 2 + 1", "3"}));
    QCOMPARE(console.entries().size(), 3);
    QVERIFY(console.entries().at(1).failed);
    QCOMPARE(console.entries().at(2).text(), QStringLiteral("3"));
    QCOMPARE(console.entries().at(1).input.text(), QStringLiteral("x"));
  }

  // A long echo or outcome is shown shortened with its length, and copied
  // whole.
  void longTextsAreShownShortAndCopiedWhole() {
    ConsoleView console;
    QString input = QStringLiteral("1");
    while (input.size() < 9'999) input += QStringLiteral("+1");
    const QByteArray error = "near line 1: Variable \"" + QByteArray(5'000, 'x') + "\" is undefined";
    console.addEntry(input + QLatin1Char('\n'), {true, error.toStdString(), {}});
    const QStringList lines = consoleLines(console);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).startsWith(QStringLiteral(">> 1+1+1")));
    QVERIFY(lines.at(0).endsWith(QStringLiteral("(9,999 characters)")));
    QVERIFY(lines.at(0).size() < longestShown + 100);
    QVERIFY(lines.at(1).endsWith(QStringLiteral("(5,037 characters)")));
    QCOMPARE(console.entries().at(0).input.text(), input);
    QCOMPARE(console.entries().at(0).text(), QString::fromLatin1(error));
    QCOMPARE(shownText(QStringLiteral("short")), QStringLiteral("short"));
  }

  // Errors read in every palette: the designed red on a light console, a
  // red of at least 4.5:1 contrast on a dark one.
  void errorsStayReadable_data() {
    QTest::addColumn<QColor>("base");
    QTest::addColumn<bool>("designedRed");
    QTest::newRow("white") << QColor(Qt::white) << true;
    QTest::newRow("light grey") << QColor(0xf0, 0xf0, 0xf0) << true;
    QTest::newRow("dark grey") << QColor(0x2b, 0x2b, 0x2b) << false;
    QTest::newRow("mid-dark blue") << QColor(0x30, 0x40, 0x60) << false;
    QTest::newRow("mid grey") << QColor(0x70, 0x70, 0x70) << false;
    QTest::newRow("black") << QColor(Qt::black) << false;
  }

  void errorsStayReadable() {
    QFETCH(QColor, base);
    QFETCH(bool, designedRed);
    ConsoleView console;
    QPalette palette = console.palette();
    palette.setColor(QPalette::Base, base);
    console.setPalette(palette);
    console.addEntry(QStringLiteral("1 2\n"), failure("near line 1: Error before the newline"));
    const QColor shown = consoleColorOf(console, QStringLiteral("Error before"));
    if (designedRed) {
      QCOMPARE(shown, QColor(0xff, 0, 0));
    } else {
      QVERIFY2(contrastRatio(shown, base) >= 4.5, qPrintable(shown.name()));
      QVERIFY(shown.red() > shown.green());  // still a red
    }
  }

  void contrastRatioIsTheGuidelines() {
    QCOMPARE(qRound(contrastRatio(Qt::black, Qt::white) * 10), 210);
    QCOMPARE(qRound(contrastRatio(QColor(0xff, 0, 0), Qt::white) * 100), 400);
    QCOMPARE(contrastRatio(Qt::gray, Qt::gray), 1.0);
  }

  void doubleClickSelectsAWholeNumber_data() {
    QTest::addColumn<QString>("shown");
    QTest::newRow("exponent and sign") << "-1.5e+20";
    QTest::newRow("decimals") << "12.5663706143592";
    QTest::newRow("small") << "1e-05";
  }

  void doubleClickSelectsAWholeNumber() {
    QFETCH(QString, shown);
    ConsoleView console;
    console.resize(400, 300);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    const QByteArray text = shown.toLatin1();
    console.addEntry(QStringLiteral("x\n"), result(text.constData()));
    // The result line of the entry: its block's last line, a few characters in.
    QTextCursor cursor(console.document()->findBlockByNumber(0));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, 3);
    const QPoint at = console.cursorRect(cursor).center();
    QTest::mouseDClick(console.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(console.textCursor().selectedText(), shown);
  }

  void copyingGivesTheTextAsShown() {
    ConsoleView console;
    console.addEntry(QStringLiteral("1+2\n"), result("3"));
    console.selectAll();
    console.setFocus();
    QTest::keyClick(&console, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text().trimmed(), QStringLiteral(">> 1+2\n3"));
    console.copyNewestResult();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("3"));
  }

  void consoleStaysAtItsEndWhenResized() {
    ConsoleView console;
    console.resize(400, 600);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    for (int i = 0; i < 60; ++i) console.addEntry(QString::number(i) + QLatin1Char('\n'), result("1"));
    QScrollBar* bar = console.verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    for (const int height : {300, 700, 250}) {
      console.resize(400, height);
      QTest::qWait(20);
      QTRY_COMPARE(bar->value(), bar->maximum());
    }
    bar->setValue(bar->maximum() / 2);
    const int place = bar->value();
    console.resize(420, 260);
    QTest::qWait(50);
    QVERIFY(bar->value() < bar->maximum());
    QVERIFY(qAbs(bar->value() - place) <= bar->pageStep());
  }

  void typingGoesToTheKeyboardTarget() {
    ConsoleView console;
    QLineEdit target;
    console.setKeyboardTarget(&target);
    QTest::keyClicks(&console, QStringLiteral("2^5"));
    QCOMPARE(target.text(), QStringLiteral("2^5"));
    QTest::keyClick(&console, Qt::Key_Backspace);
    QCOMPARE(target.text(), QStringLiteral("2^"));
  }
};

QTEST_MAIN(TestConsoleView)
#include "tst_consoleview.moc"
