// SPDX-License-Identifier: MIT
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "gui/console/consoleview.h"
#include "tests/gui/consoletext.h"

namespace {

// The two makers differ only in the third field, the failure flag that makes the view draw the
// output in red; note and skipped stay at their defaults.
frontend::Entry result(const std::string& input, const std::string& output) { return {input, output, false}; }
frontend::Entry failure(const std::string& input, const std::string& output) { return {input, output, true}; }

// A console over a transcript of its own.
struct Console {
  // The view is given the address of the transcript, so the transcript is declared first: members
  // are destroyed in reverse order and the view goes before what it points to.
  frontend::Transcript transcript;
  ConsoleView view;

  explicit Console(int width = 400, int height = 300) {
    view.setTranscript(&transcript);
    view.resize(width, height);
  }
  // The view is told through grew() that the transcript has more entries. One call covers however
  // many were added, which showsAnyPlaceOfALongSession uses to add 200,000 at once.
  void add(frontend::Entry entry) {
    transcript.add(std::move(entry));
    view.grew();
  }
  void show() {
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
  }
};

// What a text document makes of an entry given as HTML, as a console built
// on one showed it: the echo with its line feed, the output and the note,
// escaped, with line breaks between them.
QString asHtmlShowsIt(const frontend::Entry& entry) {
  const auto escaped = [](const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); };
  // HTML treats the line feed as a blank, so the echo ends in a blank before the break: input 1+2
  // with output 3 reads ">> 1+2 ", a separator, "3".
  QString html = QStringLiteral("&gt;&gt; ") + escaped(entry.input + '\n') + QStringLiteral("<br>");
  if (!entry.skipped) html += escaped(entry.output);
  if (!entry.note.empty()) {
    // A skipped entry has no output line, so its note follows the echo's break directly; a second
    // break would leave an empty line between them.
    html += (entry.skipped ? QString() : QStringLiteral("<br>")) + QStringLiteral("<span>") + escaped(entry.note) +
            QStringLiteral("</span>");
  }
  QTextDocument document;
  QTextCursor(&document).insertHtml(html);
  // A br does not start a new block but becomes a line separator character inside the current one,
  // so the first block holds the whole entry.
  return document.begin().text();
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot named with _data fills the table for the
// slot it is named after. Tests build their own Console, so the clipboard is what they share;
// those that read it copy something first.
class TestConsoleView : public QObject {
  Q_OBJECT

 private slots:
  // The console reads exactly as one that took each entry as HTML: blanks
  // run together, none at the start of a line, the no-break space kept,
  // markup shown as it was typed.
  void readsAsHtmlShowedIt_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("skipped");
    QTest::newRow("plain") << "1 + 2" << "3" << "" << false;
    // The blanks typed at the end of the input merge with the echo's line feed into a single
    // blank, and the output loses the blanks it starts with.
    QTest::newRow("blanks run together") << "a  \t b  " << "  x  y " << "" << false;
    QTest::newRow("markup") << "<b>&amp;</b>" << "\"<i>\"" << "" << false;
    QTest::newRow("no-break space") << "a \u00A0 b" << "\u00A0x" << "" << false;
    QTest::newRow("empty") << "" << "" << "" << false;
    QTest::newRow("note") << "x" << "3" << "  was:  4 " << false;
    QTest::newRow("skipped") << "exit" << "" << "skipped" << true;
    QTest::newRow("other blanks") << "\x0b\x0c" << "\u2003 \u3000y" << "\u0085" << false;
  }
  void readsAsHtmlShowedIt() {
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, note);
    QFETCH(bool, skipped);
    // The fields are set in the order input, output, failure flag, note, skipped. The failure flag
    // is left false because this test compares text, not colour.
    const frontend::Entry entry{input.toStdString(), output.toStdString(), false, note.toStdString(), skipped};
    QCOMPARE(entryLines(entry), asHtmlShowsIt(entry));
  }
  void readsAsHtmlShowedItWhateverTheText() {
    // Characters beyond ASCII are listed as whole UTF-8 sequences, so that joining pieces in any
    // order still gives valid UTF-8.
    const std::vector<std::string> pieces{"a", " ", "\t", "\n", "\r", "\xC2\xA0", "\xC2\x85", "<", "&", "\x01",
                                          "\xE2\x80\x83", "\xE3\x80\x80", "\xE2\x80\x8B"};
    // The fixed seed makes every run draw the same texts, so a mismatch can be repeated.
    QRandomGenerator random(7);
    const auto any = [&](int most) {
      std::string text;
      // bounded(most) excludes its limit, so any(8) joins zero to seven pieces and empty texts are
      // covered too.
      for (int i = int(random.bounded(most)); i > 0; --i) text += pieces[random.bounded(int(pieces.size()))];
      return text;
    };
    for (int i = 0; i < 2'000; ++i) {
      // Braces evaluate their members from left to right, which keeps the order of the draws
      // fixed. Even rounds draw a note, which may still be empty, and every seventh round is
      // skipped: round 7 is skipped without a note, round 14 with one drawn. Skipped rounds may
      // carry an output, which must not show.
      const frontend::Entry entry{any(8), any(6), false, i % 2 == 0 ? any(4) : std::string(), i % 7 == 0};
      QCOMPARE(entryLines(entry), asHtmlShowsIt(entry));
    }
  }

  void drawsTheTranscript() {
    Console console;
    console.add(result("0 + 1", "1"));
    console.add(failure("x", "near line 2: Variable \"x\" is undefined"));
    console.add(result("2 + 1", "3"));
    QCOMPARE(consoleLines(console.view), QStringList({">> 0 + 1", "1", ">> x", "near line 2: Variable \"x\" is undefined",
                                                      ">> 2 + 1", "3"}));
    QCOMPARE(consoleColorOf(console.view, QStringLiteral("Variable")), QColor(0xff, 0, 0));
    // The colour is taken from the first entry that contains the text. "3" occurs in neither of
    // the first two entries nor in the echo "2 + 1", so this looks at the output of the last one.
    QCOMPARE(consoleColorOf(console.view, QStringLiteral("3")), console.view.palette().color(QPalette::Text));
  }

  // A long echo or outcome is shown shortened with its length, and copied
  // whole.
  void longTextsAreShownShortAndCopiedWhole() {
    Console console;
    // Starting from one character and adding two at a time, the loop stops at exactly 9,999 after
    // 4,999 rounds, the length expected in the echo below.
    std::string input = "1";
    while (input.size() < 9'999) input += "+1";
    // The length is 23 characters up to and including the first quote, 5,000 of the name and 14
    // from the closing quote on: 5,037 in all.
    const std::string error = "near line 1: Variable \"" + std::string(5'000, 'x') + "\" is undefined";
    console.add(failure(input, error));
    const QStringList lines = consoleLines(console.view);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).startsWith(QStringLiteral(">> 1+1+1")));
    QVERIFY(lines.at(0).endsWith(QStringLiteral("(9,999 characters)")));
    // The allowance of 100 leaves room for the prompt and the length note, which come on top of
    // the shortened text.
    QVERIFY(lines.at(0).size() < longestShown + 100);
    QVERIFY(lines.at(1).endsWith(QStringLiteral("(5,037 characters)")));
    // The copy is made from the entry's own output, so it has neither the shortening nor the
    // length note.
    console.view.copyNewestResult();
    QCOMPARE(QApplication::clipboard()->text().toStdString(), error);
    QCOMPARE(shownText(QStringLiteral("short")), QStringLiteral("short"));
  }

  // Errors read in every palette: the designed red on a light console, a
  // red of at least 4.5:1 contrast on a dark one.
  void errorsStayReadable_data() {
    QTest::addColumn<QColor>("base");
    // True asks for exactly the designed red, which has only about 4:1 on white and would fail the
    // 4.5 limit. False asks for the ratio and a reddish hue, not for a different colour: pure red
    // on black already has about 5.25:1.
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
    Console console;
    console.add(failure("1 2", "near line 1: Error before the newline"));
    // The colour follows a palette changed after the entry was shown.
    QPalette palette = console.view.palette();
    palette.setColor(QPalette::Base, base);
    console.view.setPalette(palette);
    const QColor shown = consoleColorOf(console.view, QStringLiteral("Error before"));
    if (designedRed) {
      QCOMPARE(shown, QColor(0xff, 0, 0));
    } else {
      QVERIFY2(contrastRatio(shown, base) >= 4.5, qPrintable(shown.name()));
      // White or grey text could pass the contrast check alone, so the hue is checked as well.
      QVERIFY(shown.red() > shown.green());  // still a red
    }
  }

  void contrastRatioIsTheGuidelines() {
    // Scaling before rounding fixes the number of decimals compared. Red on white is 1.05 /
    // 0.2626, about 3.998, which times 100 rounds to 400; black on white is 21, the largest ratio
    // there is.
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
    Console console;
    console.show();
    console.add(result("x", shown.toStdString()));
    // A few characters into the result line.
    const int offset = int(entryLines(console.transcript[0]).size()) - 3;
    // The offset is the third character from the end. In "-1.5e+20" and "1e-05" that is the sign
    // of the exponent, so the selection has to spread from a sign to both sides; in the decimal
    // number it is a digit.
    const QPoint at = console.view.characterRect({0, offset}).center();
    QTest::mouseDClick(console.view.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(console.view.selectedText(), shown);
  }

  // Dragging selects across entries; copying gives the lines as they read.
  void selectingAndCopyingGiveTheTextAsShown() {
    Console console;
    console.show();
    console.add(result("1+2", "3"));
    console.add(failure("1 2", "near line 2: Error before the newline"));
    // Positions are an entry and a character offset within its text, prompt included. Offset 3 is
    // the first character after ">> ", and offset 4 in the second entry is the blank after its
    // "1". The selection starts with the first character and stops before the second.
    const QPoint from = console.view.characterRect({0, 3}).center();
    const QPoint to = console.view.characterRect({1, 4}).center();
    QTest::mousePress(console.view.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(console.view.viewport(), to);
    // A move changes no button, hence NoButton, but the held left button in the next argument is
    // what tells a drag from mere hovering. The event is sent by hand so that this state is
    // certain.
    QMouseEvent move(QEvent::MouseMove, to, console.view.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(console.view.viewport(), &move);
    QTest::mouseRelease(console.view.viewport(), Qt::LeftButton, {}, to);
    QCOMPARE(console.view.selectedText(), QStringLiteral("1+2 \n3\n>> 1"));
    console.view.setFocus();
    QTest::keyClick(&console.view, Qt::Key_C, Qt::ControlModifier);
    // The selection keeps the blank left by the echoed line feed, while the copied text drops it:
    // "1+2 " becomes "1+2".
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1+2\n3\n>> 1"));
    QTest::keyClick(&console.view, Qt::Key_A, Qt::ControlModifier);
    console.view.copySelection();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral(">> 1+2\n3\n>> 1 2\nnear line 2: Error before the newline"));
    // Everything is still selected here, yet only the newest output is copied: this command does
    // not look at the selection.
    console.view.copyNewestResult();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("near line 2: Error before the newline"));
  }

  void staysAtItsEndWhenResized() {
    Console console(400, 600);
    console.show();
    for (int i = 0; i < 60; ++i) console.add(result(std::to_string(i), "1"));
    QScrollBar* bar = console.view.verticalScrollBar();
    // The bar counts entries, not pixels: its value is the index of the entry at the top, as the
    // comparison with entryAt further down shows.
    QCOMPARE(bar->value(), bar->maximum());
    for (const int height : {300, 700, 250}) {
      console.view.resize(400, height);
      // The view may settle after resize returns, so the comparison is retried until it holds or
      // times out.
      QTRY_COMPARE(bar->value(), bar->maximum());
      // The newest entry is the last one shown.
      QCOMPARE(console.view.entryAt(QPoint(10, console.view.viewport()->height() - 8)), 59);
    }
    bar->setValue(bar->maximum() / 2);
    const int place = bar->value();
    QCOMPARE(console.view.entryAt(QPoint(10, 2)), place);
    console.view.resize(420, 260);
    // No change is expected, so there is nothing to retry for. Waiting lets pending events run, so
    // that a late jump to the end would be seen.
    QTest::qWait(20);
    QCOMPARE(bar->value(), place);
    // Growing leaves a reader where they are.
    console.add(result("60", "1"));
    QCOMPARE(bar->value(), place);
  }

  // A long session lays out only what is shown: the end shows at once, and
  // any place can be scrolled to.
  void showsAnyPlaceOfALongSession() {
    Console console;
    console.show();
    // The entries go straight into the transcript, and the view hears of them once, in the call to
    // grew() after the loop.
    for (int i = 0; i < 200'000; ++i) console.transcript.add(result("n = " + std::to_string(i), std::to_string(i)));
    console.view.grew();
    QCOMPARE(consoleLines(console.view).last(), QStringLiteral("199999"));
    QScrollBar* bar = console.view.verticalScrollBar();
    QCOMPARE(console.view.entryAt(QPoint(10, console.view.viewport()->height() - 8)), 199'999);
    bar->setValue(123'456);
    QCOMPARE(console.view.entryAt(QPoint(10, 2)), 123'456);
    console.view.setFocus();
    QTest::keyClick(&console.view, Qt::Key_PageDown);
    QVERIFY(console.view.entryAt(QPoint(10, 2)) > 123'456);
    QTest::keyClick(&console.view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(console.view.entryAt(QPoint(10, 6)), 0);
    QTest::keyClick(&console.view, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(console.view.atEnd());
  }

  // A screen reader reads the whole console as one text, and hears each
  // new entry.
  void readsOutOverTheAccessibilityInterface() {
    Console console;
    console.add(result("1+2", "3"));
    console.add(failure("1 2", "near line 2: Error before the newline"));
    // Qt keeps the interface in a cache of its own, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&console.view);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().readOnly);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text != nullptr);
    QCOMPARE(text->text(0, text->characterCount()), console.view.toPlainText());
    // Offsets run through the text of the whole console and the end is exclusive. ">> 1+2 " takes
    // 0 to 6 and the line break 7, so the output "3" is at 8.
    QCOMPARE(text->text(8, 9), QStringLiteral("3"));
    // The first argument is the index of the selection, not an offset. The change has to reach the
    // view's own selection, not just the interface.
    text->setSelection(0, 8, 9);
    QCOMPARE(console.view.selectedText(), QStringLiteral("3"));
  }

  void typingGoesToTheKeyboardTarget() {
    Console console;
    QLineEdit target;
    console.view.setKeyboardTarget(&target);
    QTest::keyClicks(&console.view, QStringLiteral("2^5"));
    QCOMPARE(target.text(), QStringLiteral("2^5"));
    // Backspace produces no text to insert, so this shows that editing keys are passed on as well
    // as characters.
    QTest::keyClick(&console.view, Qt::Key_Backspace);
    QCOMPARE(target.text(), QStringLiteral("2^"));
  }
};

QTEST_MAIN(TestConsoleView)
#include "tst_consoleview.moc"
