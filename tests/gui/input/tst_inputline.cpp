// SPDX-License-Identifier: MIT
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "gui/input/inputline.h"

namespace {

// An input line beside a button, shown, with a few names to complete: the
// globals below, and the members of "o".
struct Fixture {
  // The layout makes the window the parent of the line and the button, so the window deletes both
  // and the raw pointers need no cleanup.
  QWidget window;
  InputLine* line = new InputLine;
  // The button gives Tab somewhere else to move the focus; without it, a line that keeps the focus
  // would prove little.
  QPushButton* ok = new QPushButton(QStringLiteral("OK"));
  // The line's text each time Enter reached it.
  QStringList entered;

  Fixture() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(line);
    layout->addWidget(ok);
    // The chain is what stands before the last dot and the prefix is the name being typed: "o.al"
    // asks for chain "o" and prefix "al" and gets "alpha", while "2*e" has an empty chain and gets
    // the globals starting with "e". An unknown chain gives no names.
    line->setNameSource([](const QString& chain, const QString& prefix) {
      static const QStringList globals{"e", "exit", "exp", "o", "r", "rate", "sin", "sinh", "sinus"};
      static const QStringList members{"alpha", "beta"};
      QStringList names;
      for (const QString& name : chain.isEmpty() ? globals : chain == QLatin1String("o") ? members : QStringList()) {
        if (name.startsWith(prefix)) names << name;
      }
      return names;
    });
    // An Enter that only takes a name from the list must not emit returnPressed, so entered stays
    // empty in that case.
    QObject::connect(line, &QLineEdit::returnPressed, line, [this] { entered << line->text(); });
    window.show();
    window.activateWindow();
    line->setFocus();
    // The application has no focus widget until one of its windows is active, and tests here
    // compare it with the line.
    QVERIFY(QTest::qWaitForWindowActive(&window));
  }

  // Keys go to the popup while it is open, as a real keyboard's do.
  QWidget* keyTarget() const {
    if (QApplication::activePopupWidget() != nullptr) return QApplication::activePopupWidget();
    return QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : line;
  }
  void press(Qt::Key key) { QTest::keyClick(keyTarget(), key); }
  void type(const QString& text) {
    // The target is looked up again for each character, because the first one may open the popup
    // that has to receive the next.
    for (const QChar c : text) QTest::keyClicks(keyTarget(), QString(c));
  }
  QStringList offers() const {
    QAbstractItemView* popup = line->completionPopup();
    // The model may still hold rows from an earlier prefix, so a hidden popup counts as offering
    // nothing.
    if (!popup->isVisible()) return {};
    QStringList out;
    for (int row = 0; row < popup->model()->rowCount(); ++row) out << popup->model()->index(row, 0).data().toString();
    return out;
  }
};

// Pastes through the clipboard and the paste shortcut, as a user does.
void paste(QLineEdit* line, const QString& text) {
  // This replaces what the clipboard held, so a test that needs other content there has to set it
  // itself.
  QApplication::clipboard()->setText(text);
  QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
}

}  // namespace

// Tests of the popup, focus, drops and context menu use a Fixture with an active window; those of
// history, undo and length limits send keys to a bare InputLine that is never shown.
class TestInputLine : public QObject {
  Q_OBJECT

 private slots:
  // Enter evaluates what was typed, also while names are offered; only a
  // name the user moved to with the arrow keys is taken.
  void enterEvaluatesTheLineAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("entered");
    QTest::newRow("a name with longer ones") << "r" << QList<Qt::Key>{Qt::Key_Return} << "r" << QStringList{"r"};
    QTest::newRow("e, not exit") << "2*e" << QList<Qt::Key>{Qt::Key_Enter} << "2*e" << QStringList{"2*e"};
    QTest::newRow("down then enter takes the name")
        << "ra" << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Return} << "rate" << QStringList{};
    // Nothing is selected when the list opens, so the first Down goes to "sin" and the second to
    // "sinh".
    QTest::newRow("down twice") << "si" << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << "sinh"
                                << QStringList{};
    QTest::newRow("a member") << "o.al" << QList<Qt::Key>{Qt::Key_Return} << "o.al" << QStringList{"o.al"};
  }

  void enterEvaluatesTheLineAsTyped() {
    QFETCH(QString, typed);
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(QString, line);
    QFETCH(QStringList, entered);
    Fixture f;
    f.type(typed);
    // The list has to be open before the keys are pressed, or the row would not show how Enter
    // behaves while names are offered.
    QVERIFY(!f.offers().isEmpty());
    for (const Qt::Key key : keys) f.press(key);
    // Work queued by the keys has to run before the checks, or a late change of the text or the
    // popup would be missed.
    QCoreApplication::processEvents();
    QCOMPARE(f.line->text(), line);
    QCOMPARE(f.entered, entered);
    QVERIFY(!f.line->completionPopup()->isVisible());
  }

  void namesTypedExactlyComeFirst() {
    Fixture f;
    f.type(QStringLiteral("r"));
    QCOMPARE(f.offers(), QStringList({"r", "rate"}));
    f.line->clear();
    f.type(QStringLiteral("2*e"));
    QCOMPARE(f.offers(), QStringList({"e", "exit", "exp"}));
    f.line->clear();
    f.type(QStringLiteral("o."));
    QCOMPARE(f.offers(), QStringList({"alpha", "beta"}));
    // Nothing inside a number, nothing for a name that completes nothing.
    for (const char* typed : {"1.5e", "2e", "nothing.", "sinus"}) {
      f.line->clear();
      f.type(QString::fromLatin1(typed));
      // The name source does return "sinus" for "sinus", but a single name equal to what was typed
      // adds nothing and is not offered. In "r" above, the exact name is listed because "rate"
      // follows it.
      QCOMPARE(f.offers(), QStringList());
    }
  }

  void tabCompletesAndKeepsTheFocus() {
    Fixture f;
    f.type(QStringLiteral("1+"));
    // There is no name to complete after "1+", yet Tab must neither leave the line nor change it.
    f.press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.line);
    f.type(QStringLiteral("2"));
    QCOMPARE(f.line->text(), QStringLiteral("1+2"));
    f.line->clear();
    f.type(QStringLiteral("sinu"));
    // Unlike Enter, Tab takes a name without an arrow key having been pressed first.
    f.press(Qt::Key_Tab);
    QCOMPARE(f.line->text(), QStringLiteral("sinus"));
    f.line->clear();
    f.type(QStringLiteral("x*si"));
    f.press(Qt::Key_Down);
    f.press(Qt::Key_Down);
    f.press(Qt::Key_Tab);
    // Only the name under the cursor is replaced; "x*" in front of it stays.
    QCOMPARE(f.line->text(), QStringLiteral("x*sinh"));
    QCOMPARE(QApplication::focusWidget(), f.line);
  }

  void escapeClosesTheListAndKeepsTheLine() {
    Fixture f;
    f.type(QStringLiteral("si"));
    QVERIFY(f.line->completionPopup()->isVisible());
    f.press(Qt::Key_Escape);
    QVERIFY(!f.line->completionPopup()->isVisible());
    QCOMPARE(f.line->text(), QStringLiteral("si"));
  }

  void pastedLineBreaksBecomeBlanks_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("line");
    // A break between characters becomes one blank, CR LF counting as a single break, and breaks
    // at the end vanish. Breaks in a row are not merged, so "1\n\n2" keeps two blanks.
    QTest::newRow("LF inside") << QStringLiteral("(15 \u2013 3) \u22C5 2\n+1") << QStringLiteral("(15 \u2013 3) \u22C5 2 +1");
    QTest::newRow("LF at the end") << "24\n" << "24";
    QTest::newRow("CR LF") << "1\r\n+2\r\n" << "1 +2";
    QTest::newRow("CR") << "1\r+2\r" << "1 +2";
    QTest::newRow("line separator") << QStringLiteral("1\u2028+2\u2028") << "1 +2";
    QTest::newRow("paragraph separator") << QStringLiteral("1\u2029+2") << "1 +2";
    QTest::newRow("only breaks") << "\n\r\n" << "";
    QTest::newRow("blank lines inside") << "1\n\n2" << "1  2";
  }

  void pastedLineBreaksBecomeBlanks() {
    QFETCH(QString, pasted);
    QFETCH(QString, line);
    QCOMPARE(InputLine::singleLine(pasted), line);
    Fixture f;
    // The paste goes in between the two brackets, which shows that it lands at the cursor and
    // brings no stray blank at either end.
    f.line->setText(QStringLiteral("<>"));
    f.line->setCursorPosition(1);
    paste(f.line, pasted);
    QCOMPARE(f.line->text(), QLatin1Char('<') + line + QLatin1Char('>'));
  }

  void droppedLineBreaksBecomeBlanks() {
    Fixture f;
    QMimeData mime;
    mime.setText(QStringLiteral("6*7\n"));
    // A drop goes to the widget that accepted the drag, so the enter event has to come first.
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(f.line, &enter);
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(f.line, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(f.line->text(), QStringLiteral("6*7"));
  }

  // A line break that arrives some other way (an entry of an old history)
  // shows as the blank it is evaluated as.
  void noLineBreakStaysInTheLine() {
    Fixture f;
    f.line->setText(QStringLiteral("two\nlines\r\n"));
    // Here the final CR LF stays as a blank, unlike in a paste or a drop, where breaks at the end
    // are removed.
    QCOMPARE(f.line->text(), QStringLiteral("two lines "));
  }

  // Keys pressed after some inputs, and the input line's text after them.
  void historyKeepsTheDraft_data() {
    QTest::addColumn<QStringList>("entered");
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("line");
    const QStringList three{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    // U stands for the Up key and D for Down. With inputs 1, 2 and 3, the first U shows 3 and the
    // second 2; D from the newest entry returns to the draft.
    QTest::newRow("up keeps the draft, down brings it back") << three << "4+" << "UD" << "4+";
    QTest::newRow("up twice") << three << "4+" << "UU" << "2";
    QTest::newRow("up past the oldest stays") << three << "" << "UUUUU" << "1";
    QTest::newRow("down past the newest is empty without draft") << three << "" << "UDD" << "";
    QTest::newRow("up with no history leaves the line") << QStringList() << "half" << "U" << "half";
    QTest::newRow("down alone leaves the line") << three << "half" << "D" << "half";
  }

  void historyKeepsTheDraft() {
    QFETCH(QStringList, entered);
    QFETCH(QString, draft);
    QFETCH(QString, keys);
    QFETCH(QString, line);
    InputLine input;
    for (const QString& typed : entered) {
      input.setText(typed);
      // take() returns the line, empties it and adds it to the history, so this loop fills the
      // history just as entering inputs would.
      input.take();
    }
    input.setText(draft);
    for (const QChar key : keys) QTest::keyClick(&input, key == QLatin1Char('U') ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(input.text(), line);
  }

  void editingARecalledEntryKeepsTheHistory() {
    InputLine input;
    input.setText(QStringLiteral("1+1"));
    QCOMPARE(input.take(), QStringLiteral("1+1"));
    QVERIFY(input.text().isEmpty());
    QTest::keyClick(&input, Qt::Key_Up);
    QTest::keyClick(&input, Qt::Key_Backspace);
    // Backspace leaves "1+" in the line only. Down moves off the entry and Up recalls it, which
    // must give the stored "1+1" and not the edited text.
    QTest::keyClick(&input, Qt::Key_Down);
    QTest::keyClick(&input, Qt::Key_Up);
    QCOMPARE(input.text(), QStringLiteral("1+1"));
  }

  // Taking a line starts a fresh undo history: each character of a long
  // paste would otherwise stay there (tens of megabytes a paste), and undo
  // in the empty line would take it back character by character.
  void takingALineForgetsItsUndoHistory() {
    InputLine input;
    paste(&input, QString(100'000, QLatin1Char('1')));
    // Without this check the test would also pass if the paste had never been recorded for undo.
    QVERIFY(input.isUndoAvailable());
    input.take();
    QVERIFY(!input.isUndoAvailable());
    QTest::keyClick(&input, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(input.text(), QString());
  }

  void longPastesAreTakenWhole() {
    InputLine input;
    // The total of 32,769 is two more than the 32,767 characters a QLineEdit takes by default.
    // Under that limit the line would end in "12" instead of "1234", a different number with no
    // sign of the loss.
    paste(&input, QString(32'765, QLatin1Char(' ')) + QStringLiteral("1234"));
    QCOMPARE(input.text().size(), 32'769);
    input.clear();
    paste(&input, QString(InputLine::maxInputLength, QLatin1Char('1')));
    QCOMPARE(input.text().size(), InputLine::maxInputLength);
  }

  void pastesPastTheLimitAreRefusedWhole() {
    InputLine input;
    input.setText(QStringLiteral("2+"));
    // The pasted text alone would just fit, but with "2+" already there the line would be two
    // characters too long. Nothing is inserted, not even the part that fits, and the tooltip gives
    // the reason.
    paste(&input, QString(InputLine::maxInputLength, QLatin1Char('1')));
    QCOMPARE(input.text(), QStringLiteral("2+"));
    QVERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains(QStringLiteral("at most")));
  }

  void contextMenuPastePastTheLimitIsRefused() {
    Fixture f;
    QApplication::clipboard()->setText(QString(InputLine::maxInputLength + 1, QLatin1Char('1')));
    bool pasteFound = false;
    // The timer is started before the event is sent because it has to act while the menu is open.
    // The check of pasteFound directly after sendEvent relies on its having fired by then.
    QTimer::singleShot(50, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (QAction* action : menu->actions()) {
        // The label is looked up in the translations QLineEdit itself uses, so the action is found
        // in any language. Only the start is compared, since the shortcut may follow it.
        if (action->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste"))) {
          pasteFound = true;
          action->trigger();
        }
      }
      menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), f.line->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(f.line, &event);
    // The line is empty before and after, so without this check a menu that never appeared would
    // look like a refused paste.
    QVERIFY(pasteFound);
    QCOMPARE(f.line->text(), QString());
    QVERIFY(QToolTip::isVisible());
  }
};

QTEST_MAIN(TestInputLine)
#include "tst_inputline.moc"
