// SPDX-License-Identifier: MIT
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QToolButton>
#include <QDockWidget>
#include <QLabel>
#include <QTreeView>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QClipboard>
#include <QToolTip>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QProgressDialog>
#include <QUrl>
#ifndef Q_OS_WIN
#include <sys/stat.h>

#include "tests/support/file_size_limit.h"
#endif
#include <QStatusBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <memory>

#include "frontend/sessionfile.h"
#include "tests/gui/consoletext.h"
#include "gui/console/consoleview.h"
#include "frontend/builtins.h"
#include "gui/help/manual.h"
#include "gui/input/inputhistory.h"
#include "gui/keypad/keypad.h"
#include "gui/input/inputline.h"
#include "gui/plot/plotpanel.h"
#include "gui/session/session.h"
#include "gui/session/sessionfiles.h"
#include "gui/window/mainwindow.h"
#include "gui/session/sessionfile.h"
#include "script/scanner/encoding.h"
#include "script/scanner/symbols.h"
#include "gui/window/welcome.h"

// The welcome dialog while it runs. It is made visible before exec(), so
// Qt does not register it as the modal widget; look for it by type.
static QWidget* visibleWelcome() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<Welcome*>(widget) != nullptr && widget->isVisible()) return widget;
  }
  return nullptr;
}

namespace {

// Closes the welcome dialog that the next exec() opens; fails instead of
// hanging when none appears.
class ModalCloser {
 public:
  // Has to be constructed before the call that opens the dialog, since that call blocks in an
  // event loop of its own. The timer fires there every 10 ms, notes what the tests ask about and
  // closes the dialog, which lets the blocked call return. After 500 ticks without a dialog, about
  // five seconds, the run is ended.
  ModalCloser() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* modal = visibleWelcome()) {
        seen = true;
        // Parent and title are copied before close(), so the tests can compare them without
        // touching a dialog that may be gone by then.
        parentless = modal->parentWidget() == nullptr;
        title = modal->windowTitle();
        modal->close();
        timer_.stop();
      } else if (++tries_ > 500) {
        qFatal("no welcome dialog appeared");
      }
    });
    timer_.start();
  }
  // Check this first: while it is false, the other two fields still have their initial values and
  // say nothing about a dialog.
  bool seen = false;
  bool parentless = false;
  QString title;

 private:
  QTimer timer_;
  int tries_ = 0;
};

// Presses Stop on a replay's progress the first time it shows.
class StopOnce : public QObject {
 public:
  using QObject::QObject;
  // Installed on the application, this sees the events of every object, so the cast and the event
  // type pick out the progress dialog. It returns false in each case, so the event still reaches
  // the object it was meant for.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* progress = qobject_cast<QProgressDialog*>(watched);
    if (!stopped_ && progress != nullptr && event->type() == QEvent::Show) {
      stopped_ = true;
      progress->cancel();
    }
    return false;
  }

 private:
  // Lets a later progress dialog run to its end. A test that continues the rest of a session in
  // the same window depends on that: the first run is stopped, the second is not.
  bool stopped_ = false;
};

struct Window;
void PaneFocusBack(Window& w);

// A main window together with the widgets that the tests drive, looked up by object name. The
// pointers are initialised from window, so it must stay declared before them. They belong to the
// window and are valid as long as this struct lives.
struct Window {
  MainWindow window;
  InputLine* line = window.findChild<InputLine*>(QStringLiteral("lineEdit"));
  ConsoleView* console = window.findChild<ConsoleView*>(QStringLiteral("textEdit"));
  QPushButton* ok = window.findChild<QPushButton*>(QStringLiteral("pushButton"));

  // Sets the text in one go and then sends Return to the line itself, so it works without regard
  // to which widget has the focus and also in a window that was not shown. Whatever the line held
  // before is replaced.
  void enter(const QString& input) {
    line->setText(input);
    QTest::keyClick(line, Qt::Key_Return);
  }
  QStringList lines() const { return consoleLines(*console); }
  QColor colorOf(const QString& text) const { return consoleColorOf(*console, text); }
};

// The keyboard in the input line, its window active.
void PaneFocusBack(Window& w) {
  // A widget can have the application's focus only in the active window, so activation is awaited
  // before setFocus. A QVERIFY that fails here marks the test as failed but returns from this
  // helper alone; the caller goes on.
  w.window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w.window));
  w.line->setFocus();
}

}  // namespace

// Drives the real main window through its keys, menus and widgets and compares what the console,
// the panels and the files show afterwards. Tests build their own Window, so error line numbers
// start at 1 in each. A restart is played by ending one Window's scope and giving the same
// temporary folder to the next. Where a call blocks in a dialog, a menu or the event loop, the
// answer is prepared with a timer beforehand.
class TestMainWindow : public QObject {
  Q_OBJECT

 private slots:
  // Qt connects slots named after an object and its signal when a form is set up, and merely
  // prints this warning when a name fits nothing. Turning it into a failure catches a renamed
  // widget. The setting lasts for one test function, so it is made before each.
  void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("No matching signal"))); }

  void form() {
    Window w;
    // findChild gives null for a name that does not exist. Checked here once, a renamed widget
    // fails in this test with a clear message, while the other tests use the pointers without
    // looking.
    QVERIFY(w.line && w.console && w.ok);
    QCOMPARE(w.window.windowTitle(), QStringLiteral("MainWindow"));
    QCOMPARE(w.ok->text(), QStringLiteral("OK"));
    auto* help = w.window.findChild<QMenu*>(QStringLiteral("menuHelp"));
    QVERIFY(help != nullptr);
    QCOMPARE(help->title(), QStringLiteral("Help"));
    QCOMPARE(help->actions().size(), 2);
    QCOMPARE(help->actions().at(0)->text(), QStringLiteral("&Manual"));
    QCOMPARE(help->actions().at(1)->text(), QStringLiteral("About"));
    // Four menus are File, Edit, View and Help, and Help has to stay the last of them.
    QCOMPARE(w.window.menuBar()->actions().size(), 4);
    QCOMPARE(w.window.menuBar()->actions().last(), help->menuAction());
  }

  // Every command of the File, Edit and View menus shows its shortcut.
  void menusShowEachCommandsShortcut_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::newRow("copy result") << "actionCopyResult" << "&Copy Result" << QKeySequence(QStringLiteral("Ctrl+Shift+C"));
    QTest::newRow("insert result") << "actionInsertResult" << "&Insert Result into Input" << QKeySequence();
    QTest::newRow("clear input") << "actionClearInput" << "C&lear Input" << QKeySequence(Qt::Key_Escape);
    QTest::newRow("paste") << "actionPaste" << "&Paste" << QKeySequence(QKeySequence::Paste);
    QTest::newRow("variables") << "actionVariables" << "&Variables" << QKeySequence(Qt::Key_F9);
    QTest::newRow("open") << "actionOpen" << QStringLiteral("&Open\u2026") << QKeySequence(QKeySequence::Open);
    QTest::newRow("save") << "actionSave" << QStringLiteral("&Save Session As\u2026") << QKeySequence(QStringLiteral("Ctrl+S"));
    QTest::newRow("export") << "actionExport" << QStringLiteral("&Export\u2026") << QKeySequence();
    QTest::newRow("continue") << "actionContinue" << "&Continue Previous Session" << QKeySequence();
    QTest::newRow("new session") << "actionNewSession" << "&New Session" << QKeySequence(QStringLiteral("Ctrl+N"));
    QTest::newRow("quit") << "actionQuit" << "&Quit" << QKeySequence(QStringLiteral("Ctrl+Q"));
  }

  void menusShowEachCommandsShortcut() {
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);
    Window w;
    auto* found = w.window.findChild<QAction*>(action);
    QVERIFY(found != nullptr);
    QCOMPARE(found->text(), text);
    QCOMPARE(found->shortcut(), shortcut);
    // The rows have no column for the menu; it is worked out from the action here. Whatever is
    // neither actionVariables nor in the list below is looked for in Edit, so a new row for a File
    // or View command has to be added here as well.
    const char* menuName = action == QLatin1String("actionVariables") ? "menuView" : "menuEdit";
    if (QStringList{"actionNewSession", "actionOpen", "actionSave", "actionExport", "actionContinue", "actionQuit"}
            .contains(action)) {
      menuName = "menuFile";
    }
    const QMenu* menu = w.window.findChild<QMenu*>(menuName);
    QVERIFY(menu->actions().contains(found));
  }

  // A window opened while another keeps its session in the same folder
  // opens a title bar's height down and right of the place they share.
  void aSecondWindowOpensOffsetFromTheFirst() {
    QTemporaryDir folder;
    QPoint place;
    {
      Window first;
      first.window.restoreLayout(folder.path());
      first.window.move(200, 150);
      first.window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&first.window));
      first.window.close();
      place = first.window.pos();
    }
    QPoint alone;
    {
      Window only;
      only.window.restoreLayout(folder.path());
      alone = only.window.pos();
      // The window system may place a restored window a few pixels off, so the distance only has
      // to stay under 8. The place found here, not the original one, is what the second window is
      // compared with later.
      QVERIFY((alone - place).manhattanLength() < 8);
    }
    Window open;
    // Setting the data folder is what makes this window one that keeps its session there. The two
    // windows before it only restored the layout, and they are closed by now, so neither causes an
    // offset.
    open.window.setDataFolder(folder.path());
    Window second;
    second.window.restoreLayout(folder.path());
    // Measured against a window restored alone in the same way, so that any shift that restoring
    // brings with it cancels out. What remains is the step, equal in both directions and at least
    // 16 pixels.
    const QPoint offset = second.window.pos() - alone;
    QVERIFY(offset.x() >= 16);
    QCOMPARE(offset.y(), offset.x());
  }

  // File > Quit closes the window as its close button does: the layout is
  // kept.
  void quitClosesTheWindow() {
    QTemporaryDir folder;
    Window w;
    w.window.setDataFolder(folder.path());
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.window.findChild<QAction*>(QStringLiteral("actionQuit"))->trigger();
    QVERIFY(!w.window.isVisible());
    // The window object still exists at this point, so the file must have been written by closing
    // the window and not by its destruction.
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("window.ini"))));
  }

  // Export writes the type chosen in its dialog, and gives a name typed
  // without an extension that type's.
  void exportWritesTheTypeChosen_data() {
    // The filter is an index into the dialog's own list of types: 0 is the web page, 1 Markdown
    // and 2 plain text. The last row types an extension that belongs to another type: the name
    // stays as typed, yet the chosen type decides what is written.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("markdown, no extension") << 1 << "notes" << "notes.md" << QByteArray("# Brantel Calc session");
    QTest::newRow("text, no extension") << 2 << "notes" << "notes.txt" << QByteArray(">> 1+1");
    QTest::newRow("web page, other extension") << 0 << "notes.txt" << "notes.txt" << QByteArray("<!DOCTYPE html>");
  }
  void exportWritesTheTypeChosen() {
    QFETCH(int, filter);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, start);
    QTemporaryDir folder;
    Window w;
    w.enter(QStringLiteral("1+1"));
    QTimer answer;
    answer.setInterval(20);
    // The export command blocks while its dialog is open, so the answer comes from this timer.
    // Ticks before the dialog is up find no file dialog and return; the first that finds one stops
    // the timer, so the dialog is answered once.
    connect(&answer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      answer.stop();
      dialog->selectNameFilter(dialog->nameFilters().at(filter));
      // Typed once the dialog has taken the new type in.
      QTimer::singleShot(50, dialog, [dialog, &folder, &typed] {
        dialog->setDirectory(folder.path());
        // This is the name field of Qt's own file dialog, so the test depends on that dialog being
        // used and not one of the platform.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
        // QFileDialog's accept() is protected, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(dialog, "accept");
      });
    });
    answer.start();
    w.window.findChild<QAction*>(QStringLiteral("actionExport"))->trigger();
    QFile file(folder.filePath(written));
    // On failure the message lists the files that are there, which shows at once when the export
    // went to a different name.
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(QDir(folder.path()).entryList(QDir::Files).join(QLatin1Char(' '))));
    QVERIFY(file.readAll().startsWith(start));
  }

  void editMenuCommandsWork() {
    Window w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.enter(QStringLiteral("6*7"));
    w.enter(QStringLiteral("1 2"));
    w.line->setText(QStringLiteral("x = "));
    // The last entry is an error, so the result inserted is that of the entry before it, 42.
    // Copying, further down, takes the last entry whatever it is and gives the error's text.
    w.window.findChild<QAction*>(QStringLiteral("actionInsertResult"))->trigger();
    QCOMPARE(w.line->text(), QStringLiteral("x = 42"));
    // The line end copied along with the text must neither run the input nor leave a blank behind
    // it.
    QApplication::clipboard()->setText(QStringLiteral("+1\n"));
    w.window.findChild<QAction*>(QStringLiteral("actionPaste"))->trigger();
    QCOMPARE(w.line->text(), QStringLiteral("x = 42+1"));
    QTest::keyClick(w.line, Qt::Key_Escape);
    QCOMPARE(w.line->text(), QString());
    QTest::keyClick(w.line, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("near line 2: Error before the newline"));
  }

  void enterAndOkEachAppendOneFragment() {
    Window w;
    w.enter(QStringLiteral("1+2"));
    QVERIFY(w.line->text().isEmpty());
    QCOMPARE(w.lines(), QStringList({">> 1+2", "3"}));
    w.line->setText(QStringLiteral("x = 6 * 7"));
    QTest::mouseClick(w.ok, Qt::LeftButton);
    QVERIFY(w.line->text().isEmpty());
    QCOMPARE(w.lines(), QStringList({">> 1+2", "3", ">> x = 6 * 7", "42"}));
    w.enter(QString());
    // An empty input is evaluated like any other and gives an entry of its own. The first two
    // inputs take two lines each, so the new entry starts at index 4.
    QCOMPARE(w.lines().mid(4), QStringList({">>", "<UNDEFINED>"}));
  }

  void errorsShowInRedAndTheNextInputNormally() {
    Window w;
    w.enter(QStringLiteral("1 2"));
    w.enter(QStringLiteral("5"));
    QCOMPARE(w.lines(), QStringList({">> 1 2", "near line 1: Error before the newline", ">> 5", "5"}));
    QCOMPARE(w.colorOf(QStringLiteral("Error before")), QColor(0xff, 0, 0));
    // Guards against the red of an error carrying over into the text appended after it.
    QVERIFY(w.colorOf(QStringLiteral("5")) != QColor(0xff, 0, 0));
  }

  void markupIsShownNotInterpreted_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("less-than") << "1 < 2" << QStringList({">> 1 < 2", "near line 1: Error before the newline"});
    // If the text were taken as markup, "&amp;" would show as a single "&"; it has to keep all its
    // characters.
    QTest::newRow("ampersand") << "&amp; && 1" << QStringList({">> &amp; && 1", "near line 1: Value Error"});
    QTest::newRow("undefined") << "" << QStringList({">>", "<UNDEFINED>"});
    // Interpreted as markup, this input would make the console load an image from a device whose
    // data has no end. Shown as text, it is an ordinary wrong input.
    QTest::newRow("image") << "<img src=\"/dev/zero\">"
                           << QStringList({">> <img src=\"/dev/zero\">", "near line 1: Value Error"});
  }

  void markupIsShownNotInterpreted() {
    QFETCH(QString, input);
    QFETCH(QStringList, shown);
    Window w;
    w.enter(input);
    QCOMPARE(w.lines(), shown);
  }

  void reboundPrintIsReported() {
    Window w;
    // Results are shown through the session's own print, so this input takes away the means of
    // showing its result. The failure has to appear in the console, in red, and not leave the
    // input without an answer.
    w.enter(QStringLiteral("print = 1"));
    QCOMPARE(w.lines().at(1), QStringLiteral("Cannot show the result: \"print\" is not a function"));
    QCOMPARE(w.colorOf(QStringLiteral("Cannot show")), QColor(0xff, 0, 0));
  }

  void keypadEditsTheInputLine_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selectionLength");  // selection from `cursor` on
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursorAfter");
    // This list and the next belong together by index, so an entry added to one needs its partner
    // at the same place in the other. The loop makes three rows of each of the 20 pairs: at the
    // end, between two characters and over a selection.
    const QStringList inserting = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7",
                                   "key8", "key9", "KeyPlus", "KeyMinus", "KeyTimes", "KeyDivide",
                                   "KeyPower", "KeyDot", "KeyEquals", "KeyRightPar", "KeyPi", "KeyE"};
    const QStringList inserted = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "+", "-",
                                  "*", "/", "^", ".", "=", ")", "pi", "e"};
    for (qsizetype i = 0; i < inserting.size(); ++i) {
      const QString& key = inserting.at(i);
      const QString& text = inserted.at(i);
      QTest::addRow("%s at end", qPrintable(key)) << key << "12" << 2 << 0 << "12" + text << int(2 + text.size());
      // With KeyPi the text "12" and the cursor at 1 become "1pi2" and the cursor at 1 + 2 = 3,
      // right behind what was inserted.
      QTest::addRow("%s inside", qPrintable(key)) << key << "12" << 1 << 0 << "1" + text + "2" << int(1 + text.size());
      QTest::addRow("%s over selection", qPrintable(key)) << key << "123" << 1 << 1 << "1" + text + "3"
                                                           << int(1 + text.size());
    }
    // Keys that insert a pair of parentheses leave the cursor between them: one character before,
    // five for "sqrt(", so 6. Over a selection they replace the selected text and do not wrap it.
    QTest::newRow("sqrt inside") << "KeySqrt" << "12" << 1 << 0 << "1sqrt()2" << 6;
    QTest::newRow("sqrt over selection") << "KeySqrt" << "12" << 0 << 2 << "sqrt()" << 5;
    QTest::newRow("parens at end") << "KeyLeftPar" << "2*" << 2 << 0 << "2*()" << 3;
    QTest::newRow("parens over selection") << "KeyLeftPar" << "a+b" << 0 << 1 << "()+b" << 1;
    QTest::newRow("backspace inside") << "KeyBackspace" << "123" << 2 << 0 << "13" << 1;
    // With a selection, Backspace removes just that: "123" with the first two selected leaves "3",
    // not the empty text.
    QTest::newRow("backspace selection") << "KeyBackspace" << "123" << 0 << 2 << "3" << 0;
    QTest::newRow("backspace empty") << "KeyBackspace" << "" << 0 << 0 << "" << 0;
    QTest::newRow("clear") << "KeyClear" << "1+2" << 1 << 1 << "" << 0;
  }

  void keypadEditsTheInputLine() {
    QFETCH(QString, key);
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(int, selectionLength);
    QFETCH(QString, after);
    QFETCH(int, cursorAfter);
    Window w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.line->setFocus();
    w.line->setText(before);
    // Either call alone sets the starting state. Setting the cursor position after a selection
    // would drop the selection again.
    if (selectionLength > 0) {
      w.line->setSelection(cursor, selectionLength);
    } else {
      w.line->setCursorPosition(cursor);
    }
    auto* button = w.window.findChild<QPushButton*>(key);
    QVERIFY(button != nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(w.line->text(), after);
    QCOMPARE(w.line->cursorPosition(), cursorAfter);
    QVERIFY(!w.line->hasSelectedText());
    // Clicking a key must not take the keyboard away from the line, or typing could not go on
    // between clicks.
    QCOMPARE(QApplication::focusWidget(), w.line);
    QVERIFY(w.lines().isEmpty());  // keys never evaluate
  }

  void historyWalksEarlierInputs() {
    Window w;
    w.enter(QStringLiteral("1"));
    w.enter(QStringLiteral("x = \xe9 2"));  // a character that the engine sees as "?"... kept as typed
    w.enter(QStringLiteral("3"));
    QTest::keyClick(w.line, Qt::Key_Up);
    QCOMPARE(w.line->text(), QStringLiteral("3"));
    QTest::keyClick(w.line, Qt::Key_Up);
    QCOMPARE(w.line->text(), QStringLiteral("x = \xe9 2"));
    // Two presses where one entry is left: the walk stops at the oldest input and neither wraps
    // round nor empties the line.
    QTest::keyClick(w.line, Qt::Key_Up);
    QTest::keyClick(w.line, Qt::Key_Up);
    QCOMPARE(w.line->text(), QStringLiteral("1"));
    QTest::keyClick(w.line, Qt::Key_Down);
    QCOMPARE(w.line->text(), QStringLiteral("x = \xe9 2"));
    // The first press reaches "3", the second goes past the newest input to the empty line from
    // before the walk. From there Up begins at the newest input again.
    QTest::keyClick(w.line, Qt::Key_Down);
    QTest::keyClick(w.line, Qt::Key_Down);
    QCOMPARE(w.line->text(), QString());
    QTest::keyClick(w.line, Qt::Key_Up);
    QCOMPARE(w.line->text(), QStringLiteral("3"));
  }

  void nonLatin1CharactersBecomeQuestionMarks() {
    Window w;
    w.enter(QString(QChar(0x20AC)));  // the euro sign
    // The console shows the input as the engine received it, so the replaced character is visible
    // next to the error it causes.
    QCOMPARE(w.lines(), QStringList({">> ?", "near line 1: Value Error"}));
  }

  void typedSymbolsTakeTheLanguagesSpelling_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("times") << QStringLiteral("2\u00D73") << QStringList({">> 2*3", "6"});
    QTest::newRow("divide and pi") << QStringLiteral("\u03C0\u00F72") << QStringList({">> pi/2", "1.5707963267949"});
    QTest::newRow("minus sign") << QStringLiteral("5\u22122") << QStringList({">> 5-2", "3"});
    QTest::newRow("square root") << QStringLiteral("\u221A(16)") << QStringList({">> sqrt(16)", "4"});
    // The root sign has a spelling only where a parenthesis follows, since "sqrt" is called with
    // one. Otherwise it is treated like any other character outside Latin-1 and becomes "?".
    QTest::newRow("root without parenthesis")
        << QStringLiteral("\u221A16") << QStringList({">> ?16", "near line 1: Value Error"});
  }

  void typedSymbolsTakeTheLanguagesSpelling() {
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    Window w;
    w.enter(typed);
    QCOMPARE(w.lines(), shown);
  }

  void focusReturnsToTheInputLine() {
    Window w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.line->setText(QStringLiteral("1+1"));
    QTest::mouseClick(w.ok, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), w.line);
    QTest::keyClicks(w.line, QStringLiteral("8*9"));
    // Sent to whatever has the focus, not to the line by name, so the result appears only if the
    // focus really came back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(w.lines().last(), QStringLiteral("72"));
    // Typing while the console has the focus goes to the input line.
    w.console->setFocus();
    QTest::keyClicks(w.console, QStringLiteral("2^5"));
    QCOMPARE(QApplication::focusWidget(), w.line);
    QCOMPARE(w.line->text(), QStringLiteral("2^5"));
    w.console->setFocus();
    // Editing keys are passed on like characters: Backspace shortens the input, and Return further
    // down evaluates it, although the console has the focus each time.
    QTest::keyClick(w.console, Qt::Key_Backspace);
    QCOMPARE(w.line->text(), QStringLiteral("2^"));
    QTest::keyClick(w.line, Qt::Key_Escape);
    QCOMPARE(w.line->text(), QString());
    w.line->setText(QStringLiteral("3"));
    w.console->setFocus();
    QTest::keyClick(w.console, Qt::Key_Return);
    QCOMPARE(w.lines().last(), QStringLiteral("3"));
  }

  void focusReturnsAfterAbout() {
    Window w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    ModalCloser closer;
    // Returns only after closer has found the dialog and closed it, so the checks that follow see
    // the state after the dialog.
    w.window.on_actionAbout_triggered();
    QVERIFY(closer.seen);
    // Asks the window for its focus widget and not the application, since the window need not be
    // active again yet. It answers with the child that has the focus once it is.
    QCOMPARE(w.window.focusWidget(), w.line);
  }

  void historySurvivesARestart() {
    QTemporaryDir folder;
    // This folder does not exist yet; the window has to create it before it can keep a history
    // there.
    const QString path = folder.filePath(QStringLiteral("data"));
    {
      Window w;
      w.window.setDataFolder(path);
      w.enter(QStringLiteral("1+1"));
      // A backslash followed by the letter n, not a line break. The history file must keep the two
      // apart, or this input would come back as two lines.
      w.enter(QStringLiteral("x = \u00e9\\n"));
      w.enter(QStringLiteral("two\nlines"));
    }
    Window w;
    w.window.setDataFolder(path);
    QTest::keyClick(w.line, Qt::Key_Up);
    // A line edit holds a single line, so the break was a blank already when the input was
    // entered, and that is what the history recorded.
    QCOMPARE(w.line->text(), QStringLiteral("two lines"));
    QTest::keyClick(w.line, Qt::Key_Up);
    QCOMPARE(w.line->text(), QStringLiteral("x = \u00e9\\n"));
    QTest::keyClick(w.line, Qt::Key_Up);
    QCOMPARE(w.line->text(), QStringLiteral("1+1"));
  }

  void unusableHistoryFilesAreHarmless_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder in its place") << "folder";
    QTest::newRow("not UTF-8") << "binary";
    QTest::newRow("huge") << "huge";
  }

  void unusableHistoryFilesAreHarmless() {
    QFETCH(QString, kind);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history"));
    if (kind == QLatin1String("folder")) {
      QVERIFY(QDir().mkpath(path));
    } else {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      if (kind == QLatin1String("binary")) {
        // The length is given because of the zero byte. The first two lines are no valid UTF-8 and
        // must be dropped without taking the third with them, which is found in the history
        // further down.
        file.write(QByteArray("\xff\xfe\x00\x80\n\xc3\n2+2\n", 11));
      } else {
        const QByteArray line(1000, 'x');
        // 102,400 lines of 1,001 bytes make about 100 MB. The newest input stands at the very end,
        // so a reader that stopped after a first part would miss it.
        for (int i = 0; i < 100 * 1024; ++i) file.write(line + '\n');
        file.write("7*6\n");
      }
    }
    Window w;
    w.window.setDataFolder(folder.path());
    w.enter(QStringLiteral("1+2"));
    QCOMPARE(w.lines().last(), QStringLiteral("3"));
    // First comes the input just entered, and after it the newest one that could be read from the
    // file. With a folder in the file's place there is nothing older, and the second press must
    // simply do no harm.
    QTest::keyClick(w.line, Qt::Key_Up);
    QCOMPARE(w.line->text(), QStringLiteral("1+2"));
    QTest::keyClick(w.line, Qt::Key_Up);
    if (kind == QLatin1String("binary")) QCOMPARE(w.line->text(), QStringLiteral("2+2"));
    if (kind == QLatin1String("huge")) QCOMPARE(w.line->text(), QStringLiteral("7*6"));
  }

  // Right click on an entry: copy its result, or insert it into the input.
  void consoleMenuReusesResults() {
    Window w;
    w.window.resize(400, 500);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.enter(QStringLiteral("1/3"));
    w.enter(QStringLiteral("1 2"));
    w.enter(QStringLiteral("2^10"));
    // The position is given as an entry and a character within it, and the rectangle is in the
    // coordinates of the console's viewport, the same that entryAt takes.
    const QRect first = w.console->characterRect({0, 0});
    QCOMPARE(w.console->entryAt(first.center()), 0);
    QString chosen;
    // To be called before the right click: the menu runs its own event loop inside sendEvent, so
    // the choice is made by a timer that fires in it. An entry that is greyed out is recorded as
    // "disabled" and not triggered; the menu is closed in either case.
    const auto pick = [&](const QString& text) {
      QTimer::singleShot(50, [&, text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        for (QAction* action : menu->actions()) {
          if (action->text() == text) {
            chosen = action->isEnabled() ? text : QStringLiteral("disabled");
            if (action->isEnabled()) action->trigger();
          }
        }
        menu->close();
      });
    };
    const auto rightClickOnEntry = [&](int entry) {
      const QRect at = w.console->characterRect({entry, 0});
      // A context menu event carries both the position within the viewport, which selects the
      // entry, and the one on the screen, where the menu opens.
      QContextMenuEvent event(QContextMenuEvent::Mouse, at.center(), w.console->viewport()->mapToGlobal(at.center()));
      QApplication::sendEvent(w.console->viewport(), &event);
    };
    pick(QStringLiteral("Copy Result"));
    rightClickOnEntry(0);
    QCOMPARE(chosen, QStringLiteral("Copy Result"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("0.333333333333333"));
    pick(QStringLiteral("Copy Result"));
    rightClickOnEntry(1);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("near line 2: Error before the newline"));
    pick(QStringLiteral("Insert into Input"));
    rightClickOnEntry(1);
    // An error has text to copy but no value to insert, so the second command is greyed out for
    // it.
    QCOMPARE(chosen, QStringLiteral("disabled"));
    w.line->setText(QStringLiteral("x = "));
    pick(QStringLiteral("Insert into Input"));
    rightClickOnEntry(2);
    QCOMPARE(w.line->text(), QStringLiteral("x = 1024"));
    // A negative result with an exponent checks that the shortcut copies the sign and the digits
    // as they are, and that it takes the newest entry without a menu.
    w.enter(QStringLiteral("-1e300 * 1e-280"));
    QTest::keyClick(w.line, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("-1e+20"));
  }

  void exitEndsTheEventLoop() {
    Window w;
    // Asking the application to exit has no effect before its event loop runs, so the input is
    // entered from inside the loop.
    QTimer::singleShot(0, [&] { w.enter(QStringLiteral("exit()")); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Ends the loop with a code of its own, so that an exit() that did nothing shows up as 99
    // instead of a hang.
    connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(5000);
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(w.lines(), QStringList({">> exit()", "<UNDEFINED>"}));
  }

  // A session saved from one fresh window and opened in another shows the
  // same console, byte for byte, and leaves the same bindings; the terminal
  // companion running the file prints the outputs recorded in it.
  void savedSessionsOpenToTheSameConsole_data() {
    QTest::addColumn<QStringList>("inputs");
    // These inputs mix results and several kinds of error, so that the recorded outputs contain
    // line numbers, which have to come out the same when the file is opened in a fresh window.
    QTest::newRow("numbers and errors") << QStringList{"x = 2", "x * pi", "y", "1 2", "sqrt()", "2 ^ 0.5", "1.2.3"};
    QTest::newRow("objects") << QStringList{"Object o", "o.a = 1", "o.b.c = o.a + 1", "o", "p = o", "p.b.c + 1"};
    QTest::newRow("typed symbols")
        << QStringList{QStringLiteral("2\u00D73"), QStringLiteral("\u03C0"), QStringLiteral("\u221A(16) \u2212 1"),
                       "r = 2", QStringLiteral("\u03C0 r"), QStringLiteral("caf\u00E9"), QStringLiteral("\u20AC")};
    QTest::newRow("inputs like comments") << QStringList{"#", "# 1", " 1", "", "  #x", "1 # 2"};
    QTest::newRow("print rebound") << QStringList{"print = sqrt", "16", "print = 2", "5"};
  }
  void savedSessionsOpenToTheSameConsole() {
    QFETCH(QStringList, inputs);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("session.calc"));
    // Names bound by any of the rows. In a row that does not bind one of them, both windows have
    // to give the same error for it, so the probes compare missing bindings and the line count as
    // well.
    const QStringList probes{"x", "o", "o.a", "o.b.c", "p.b.c", "r", "print", "y"};
    Window saved;
    for (const QString& input : inputs) saved.enter(input);
    // The calls on sessionFiles() that act on a file return a message, which is empty when all
    // went well; the comparisons with QString() here and below mean success.
    QCOMPARE(saved.window.sessionFiles().saveSession(path), QString());
    Window opened;
    QCOMPARE(opened.window.sessionFiles().openSession(path), QString());
    QCOMPARE(opened.console->toPlainText(), saved.console->toPlainText());
    QCOMPARE(opened.console->transcript().size(), saved.console->transcript().size());
    for (std::size_t i = 0; i < saved.console->transcript().size(); ++i) {
      // Plain text shows no difference between a result and an error that read alike, so the flag
      // that tells them apart is compared on its own.
      QCOMPARE(opened.console->transcript()[i].failed, saved.console->transcript()[i].failed);
    }
    for (const QString& probe : probes) {
      saved.enter(probe);
      opened.enter(probe);
    }
    QCOMPARE(opened.lines(), saved.lines());

#if defined(BRANTEL_CLI_PATH) && !defined(Q_OS_WIN)
    // The terminal reports errors by the file's own line numbers, and shows
    // nothing for a blank input.
    QProcess terminal;
    // Results and errors have to arrive in one stream in the order of the inputs, because they are
    // compared with the recorded outputs one by one.
    terminal.setProcessChannelMode(QProcess::MergedChannels);
    terminal.start(QStringLiteral(BRANTEL_CLI_PATH), {QStringLiteral("-f"), path});
    QVERIFY(terminal.waitForFinished(10000));
    QStringList printed = QString::fromUtf8(terminal.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The output ends with a line break, after which the split leaves one empty piece that is no
    // output.
    printed.removeLast();
    const sessionfile::Read read = sessionfile::read(path);
    QStringList recorded;
    for (const sessionfile::Recorded& entry : read.inputs) {
      if (!QString::fromStdString(entry.input).trimmed().isEmpty()) recorded.append(QString::fromStdString(*entry.output));
    }
    QCOMPARE(printed.size(), recorded.size());
    // The lines are counted in the file here, among the inputs there.
    static const QRegularExpression lineNumber(QStringLiteral("^near line \\d+: "));
    for (qsizetype i = 0; i < printed.size(); ++i) {
      QCOMPARE(QString(printed[i]).remove(lineNumber), QString(recorded[i]).remove(lineNumber));
    }
#endif
  }

  // An opened file's entry whose output changed says what it was; exit and
  // quit in it are skipped, never run.
  void openedEntriesSayWhatChanged() {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("changed.calc")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/usr/bin/env -S brantel-calc-cli -f\n"
               "x = 2\n# 3\nexit\ny = x + quit()\nz\n# near line 9: Variable \"z\" is undefined\nx + 1\n");
    file.close();
    Window w;
    int status = -1;
    // The file is opened from inside the event loop, as an exit or quit that ran would end that
    // loop with another code. Code 7 therefore shows that neither did.
    QTimer::singleShot(0, [&] {
      QCOMPARE(w.window.sessionFiles().openSession(file.fileName()), QString());
      QTimer::singleShot(50, [] { QCoreApplication::exit(7); });
    });
    status = QApplication::exec();
    QCOMPARE(status, 7);
    QCOMPARE(w.lines(), QStringList({">> x = 2", "2", "was: 3", ">> exit", "skipped: exit and quit are not run from a file",
                                     ">> y = x + quit()", "skipped: exit and quit are not run from a file", ">> z",
                                     "near line 2: Variable \"z\" is undefined", ">> x + 1", "3"}));
    w.enter(QStringLiteral("y"));
    // An input that is skipped is skipped whole, so y was not bound. Nor does it count as a line:
    // "x = 2", "z" and "x + 1" were 1 to 3, and this one is 4.
    QCOMPARE(w.lines().last(), QStringLiteral("near line 4: Variable \"y\" is undefined"));
  }

  // The session is kept as it goes; the next window offers it, and
  // continuing runs it again there. An input that ended it is not kept.
  void continuesThePreviousSession() {
    QTemporaryDir folder;
    QStringList first;
    {
      Window w;
      w.window.setDataFolder(folder.path());
      QVERIFY(w.window.sessionFiles().previousSession().isEmpty());
      for (const char* input : {"a = 3", "Object o", "o.b = a * 2", "o.c"}) w.enter(QString::fromLatin1(input));
      // Taken before quit is entered. The comparison with the continued window therefore fails if
      // quit was kept in the log.
      first = w.lines();
      QTimer::singleShot(0, [&] { w.enter(QStringLiteral("quit")); });
      // A watchdog that goes with the test, so it cannot end a later one.
      QTimer watchdog;
      watchdog.setSingleShot(true);
      QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
      watchdog.start(5000);
      QCOMPARE(QApplication::exec(), 0);
    }
    Window next;
    next.window.setDataFolder(folder.path());
    const QString previous = next.window.sessionFiles().previousSession();
    QVERIFY(!previous.isEmpty());
    // isVisibleTo tells whether the bar would be visible once its window is, so it works here
    // although the window is not shown.
    QVERIFY(next.window.findChild<QWidget*>(QStringLiteral("continueBar"))->isVisibleTo(&next.window));
    // The offer alone must run nothing; inputs are evaluated only once the user asks to continue.
    QVERIFY(next.lines().isEmpty());
    QCOMPARE(next.window.sessionFiles().continuePreviousSession(), QString());
    QCOMPARE(next.lines(), first);
    // The log left behind is removed after it was continued in full, so the same session is not
    // offered a second time.
    QVERIFY(!QFile::exists(previous));
    QVERIFY(!next.window.findChild<QWidget*>(QStringLiteral("continueBar"))->isVisibleTo(&next.window));
    // Held by the open window, its log is offered to no other, also after
    // the window has been open for long.
    for (const QFileInfo& lock : QDir(folder.filePath(QStringLiteral("sessions"))).entryInfoList({"*.lock"})) {
      QFile file(lock.filePath());
      QVERIFY(file.open(QIODevice::ReadWrite));
      // A lock that is judged by its age would now look abandoned. The window that made it is
      // still open, so its log must stay out of the offer.
      QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    Window third;
    third.window.setDataFolder(folder.path());
    QVERIFY(third.window.sessionFiles().previousSession().isEmpty());
  }

  // A stopped Continue leaves the previous session's log holding just the
  // rest, which Continue goes on with; what ran is this window's, with
  // whatever is typed after the Stop. Closed then, both are offered, and
  // between them they hold every input once.
  void aStoppedContinueLosesNothing() {
    QTemporaryDir folder;
    // Builds the text of a long log directly, without evaluating anything. "first" receives what
    // the console shows for it, two lines per input, so an index in it is twice the number of the
    // input.
    std::string text = std::string(frontend::sessionfile::firstLine) + '\n';
    QStringList first;
    for (int i = 0; i < 30'000; ++i) {
      const std::string number = std::to_string(i);
      frontend::sessionfile::appendEntry(text, "n = " + number, number);
      first << QStringLiteral(">> n = %1").arg(i) << QString::number(i);
    }
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("sessions")));
    // Writes a log as a window leaves it behind, with no lock beside it, so it counts as a session
    // that has ended. Returns its path, or an empty string when the file cannot be written.
    const auto ended = [&](const char* name) {
      QFile log(folder.filePath(QStringLiteral("sessions/") + QLatin1String(name)));
      if (!log.open(QIODevice::WriteOnly)) return QString();
      log.write(text.data(), qint64(text.size()));
      return log.fileName();
    };
    // Stop is pressed the moment the progress first shows, after the first
    // piece: the inputs may run faster than the half second it takes
    // otherwise.
    const auto stopAtProgress = [](Window& w) {
      w.window.sessionFiles().setProgressDelay(0);
      // The filter gets the window as its parent and goes with it. Otherwise it would still be on
      // the application and press Stop in a later window.
      qApp->installEventFilter(new StopOnce(&w.window));
    };
    // Continued again in the same window, the rest follows.
    const QString resumed = ended("session-1.calc");
    {
      Window w;
      w.window.setDataFolder(folder.path());
      stopAtProgress(w);
      // Being stopped by the user is no failure, so the message is empty here as well.
      QCOMPARE(w.window.sessionFiles().continueSession(resumed), QString());
      // Fewer lines than the whole log show that the Stop really took effect; without this, a run
      // to the end would pass the checks after it.
      QVERIFY(w.lines().size() < first.size());
      QVERIFY(QFile::exists(resumed));
      QVERIFY(w.window.findChild<QWidget*>(QStringLiteral("continueBar"))->isVisibleTo(&w.window));
      QCOMPARE(w.window.sessionFiles().previousSession(), resumed);
      QCOMPARE(w.window.sessionFiles().continuePreviousSession(), QString());
      // The two parts join without a gap or a repeated input, and the rest, once it has run,
      // leaves no file behind.
      QCOMPARE(w.lines(), first);
      QVERIFY(!QFile::exists(resumed));
    }
    const QString previous = ended("session-2.calc");
    QStringList stoppedLines;
    {
      Window stopped;
      stopped.window.setDataFolder(folder.path());
      stopAtProgress(stopped);
      QCOMPARE(stopped.window.sessionFiles().continueSession(previous), QString());
      stopped.enter(QStringLiteral("typed = 1"));
      stoppedLines = stopped.lines();
    }
    // The last two lines are those of "typed = 1", and every input before it has two. With 2,002
    // lines, for example, 2,000 / 2 = 1,000 inputs ran before the Stop.
    const std::size_t ran = std::size_t(stoppedLines.size() - 2) / 2;
    QVERIFY(ran > 0 && ran < 30'000);
    Window next;
    next.window.setDataFolder(folder.path());
    // Asked once before the loop, since each window in the loop leaves a log of its own when it
    // closes. The three are the rest of the stopped session, what the stopped window ran, and the
    // full session of the window before it.
    const QStringList offered = next.window.sessionFiles().previousSessions();
    QCOMPARE(offered.size(), 3);
    QVERIFY(offered.contains(previous));
    QStringList rest;
    for (const QString& log : offered) {
      Window w;
      w.window.setDataFolder(folder.path());
      QCOMPARE(w.window.sessionFiles().continueSession(log), QString());
      if (log == previous) {
        rest = w.lines();
      } else if (w.lines().contains(QStringLiteral(">> typed = 1"))) {
        QCOMPARE(w.lines(), stoppedLines);
      } else {
        QCOMPARE(w.lines(), first);
      }
    }
    QCOMPARE(rest, first.mid(qsizetype(2 * ran)));
  }

  // Every session left since the last start is offered, whichever window
  // closed last, and each continues exactly. Dismissing the offer and
  // typing in the next window replaces none of them.
  void everySessionLeftIsOffered_data() {
    QTest::addColumn<bool>("longOneClosesFirst");
    QTest::newRow("the long one closes first") << true;
    QTest::newRow("the short one closes first") << false;
  }
  void everySessionLeftIsOffered() {
    QFETCH(bool, longOneClosesFirst);
    QTemporaryDir folder;
    QStringList longLines;
    QStringList shortLines;
    {
      // Held by pointers so that the row can decide which window closes first; objects on the
      // stack would close in the reverse order of their construction. When the short one goes
      // first, the long one closes at the end of the block.
      auto longOne = std::make_unique<Window>();
      longOne->window.setDataFolder(folder.path());
      for (int i = 0; i < 90; ++i) longOne->enter(QStringLiteral("n = %1").arg(i));
      auto shortOne = std::make_unique<Window>();
      shortOne->window.setDataFolder(folder.path());
      shortOne->enter(QStringLiteral("a = 3"));
      shortOne->enter(QStringLiteral("a & 2"));
      longLines = longOne->lines();
      shortLines = shortOne->lines();
      if (longOneClosesFirst) longOne.reset();
      shortOne.reset();
    }
    QStringList offered;
    {
      Window next;
      next.window.setDataFolder(folder.path());
      offered = next.window.sessionFiles().previousSessions();
      QCOMPARE(offered.size(), 2);
      auto* choice = next.window.findChild<QComboBox*>(QStringLiteral("continueChoice"));
      QVERIFY(choice->isVisibleTo(&next.window));
      QStringList described;
      // Drops the part before the first dash and compares only the count of inputs with the first
      // and the last of them.
      for (int i = 0; i < choice->count(); ++i) described << choice->itemText(i).section(QStringLiteral(" \u2014 "), 1);
      // The order in the list depends on which window closed last, which differs between the two
      // rows of this test, so it is taken out of the comparison.
      described.sort();
      QCOMPARE(described, QStringList({QStringLiteral("2 inputs: a = 3 \u2026 a & 2"),
                                       QStringLiteral("90 inputs: n = 0 \u2026 n = 89")}));
      QTest::mouseClick(next.window.findChild<QToolButton*>(QStringLiteral("dismissButton")), Qt::LeftButton);
      QVERIFY(!next.window.findChild<QWidget*>(QStringLiteral("continueBar"))->isVisibleTo(&next.window));
      next.enter(QStringLiteral("1"));
      // Still offered in the File menu.
      auto* menu = next.window.findChild<QMenu*>(QStringLiteral("menuContinue"));
      // The menu is filled when it is about to show. Sending that signal fills it without opening
      // a popup, which would take the keyboard.
      QMetaObject::invokeMethod(menu, "aboutToShow");
      QCOMPARE(menu->actions().size(), 2);
      // A single "&" in the text of an action marks the next letter as its shortcut, so the one in
      // the input has to be doubled to be shown.
      QVERIFY(menu->actions().first()->text().contains(QStringLiteral("a && 2")) ||
              menu->actions().last()->text().contains(QStringLiteral("a && 2")));
    }
    Window third;
    third.window.setDataFolder(folder.path());
    const QStringList now = third.window.sessionFiles().previousSessions();
    // The two sessions from before and the one in which "1" was typed after the offer was
    // dismissed.
    QCOMPARE(now.size(), 3);
    for (const QString& log : offered) {
      QVERIFY(now.contains(log));
      Window w;
      w.window.setDataFolder(folder.path());
      QCOMPARE(w.window.sessionFiles().continueSession(log), QString());
      const QStringList lines = w.lines();
      QVERIFY(lines == longLines || lines == shortLines);
      // The first call has used up the log, so asking again must give an explanation and not run
      // the inputs twice.
      QCOMPARE(w.window.sessionFiles().continueSession(log),
               QStringLiteral("That session is no longer there: another window may have continued it."));
    }
  }

  // Asked to, the first window continues the newest session at once; a
  // second one offers it instead.
  void continuesAtStartWhenAsked() {
    QTemporaryDir folder;
    QStringList first;
    {
      Window w;
      w.window.setDataFolder(folder.path());
      QVERIFY(!w.window.sessionFiles().continuesAtStart());
      // The choice is kept with the data folder, which is how the next window, given the same
      // folder, finds it.
      w.window.findChild<QAction*>(QStringLiteral("actionContinueAtStart"))->trigger();
      QVERIFY(w.window.sessionFiles().continuesAtStart());
      w.enter(QStringLiteral("x = 7"));
      first = w.lines();
    }
    Window next;
    next.window.setDataFolder(folder.path());
    // Nothing but setDataFolder was called, so the previous session must have run within that
    // call.
    QCOMPARE(next.lines(), first);
    QVERIFY(!next.window.findChild<QWidget*>(QStringLiteral("continueBar"))->isVisibleTo(&next.window));
    QVERIFY(next.window.findChild<QAction*>(QStringLiteral("actionContinueAtStart"))->isChecked());
    Window other;
    other.window.setDataFolder(folder.path());
    // The window before it is still open and has taken the session over, so this one starts empty
    // although the setting is on.
    QVERIFY(other.lines().isEmpty());
  }

  // File > New Session starts again in the same window: nothing bound,
  // line numbers from 1, the panels following; the session left is
  // offered to continue.
  void newSessionStartsAfresh() {
    QTemporaryDir folder;
    {
      Window w;
      w.window.setDataFolder(folder.path());
      w.window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w.window));
      // Both panels are opened before the session changes, because the point is that panels
      // already showing the old session follow to the new one.
      QTest::keyClick(w.line, Qt::Key_F9);
      QTest::keyClick(w.line, Qt::Key_F8);
      w.enter(QStringLiteral("a = 2"));
      w.enter(QStringLiteral("a + 1"));
      // A window does not offer its own running session. After Ctrl+N the same session counts as
      // left behind, and the offer further down has one entry.
      QVERIFY(w.window.sessionFiles().previousSessions().isEmpty());
      QTest::keyClick(w.line, Qt::Key_N, Qt::ControlModifier);
      QVERIFY(w.lines().isEmpty());
      QCOMPARE(QApplication::focusWidget(), w.line);
      w.enter(QStringLiteral("a"));
      QCOMPARE(w.lines(), QStringList({">> a", "near line 1: Variable \"a\" is undefined"}));
      QCOMPARE(w.window.sessionFiles().previousSessions().size(), 1);
      auto* view = w.window.findChild<QTreeView*>(QStringLiteral("variables"));
      QVERIFY(view != nullptr);
      // With no name bound by the user, the group of built-in names is the first row. The failed
      // input "a" must not have added one.
      QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("Built-in"));
      w.enter(QStringLiteral("b = 5"));
      // Retried for a while, since the panel may take up a new binding only when events are
      // processed.
      QTRY_COMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("b"));
      auto* panel = w.window.findChild<PlotPanel*>();
      QVERIFY(panel != nullptr);
      frontend::sessionfile::Plot fresh;
      // A new plot equals a default one except for the colour of its first curve, which the panel
      // assigns.
      fresh.curves.front().color = "#1f77b4";
      QCOMPARE(panel->plot(), fresh);
    }
    Window next;
    next.window.setDataFolder(folder.path());
    // The session left through Ctrl+N and the one that was open when the window closed.
    QCOMPARE(next.window.sessionFiles().previousSessions().size(), 2);
  }

  // The plot goes with the session: saved in its file, where the terminal
  // reads it as comments, and in its log; opened and continued, it comes
  // back. The panel, shown when the window closed, shows at the next start.
  void plotsGoWithTheSession() {
    QTemporaryDir folder;
    frontend::sessionfile::Plot plot;
    plot.variable = "t";
    plot.from = "-2*pi";
    plot.to = "a";
    plot.curves = {{"a*sin(t)", "#2ca02c"}, {"t^2", "#d62728"}};
    const QString saved = folder.filePath(QStringLiteral("plot.calc"));
    {
      Window w;
      w.window.setDataFolder(folder.path());
      w.window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w.window));
      w.enter(QStringLiteral("a = 3"));
      QTest::keyClick(w.line, Qt::Key_F8);
      auto* panel = w.window.findChild<PlotPanel*>();
      panel->setPlot(plot);
      // Setting the plot in the panel has to reach the session, because that is what the file and
      // the log are written from.
      QCOMPARE(w.window.session().plot(), plot);
      QCOMPARE(w.window.sessionFiles().saveSession(saved), QString());
      w.window.close();
    }
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // These lines start with "#" and no blank after it, so they are read as comments and not as
    // the output of the input before them. A curve's colour comes first, so the rest of its line
    // can be the expression, blanks included.
    QVERIFY(file.readAll().endsWith("#plot to a\n#plot curve #2ca02c a*sin(t)\n#plot curve #d62728 t^2\n"));
    {
      Window opened;
      QCOMPARE(opened.window.sessionFiles().openSession(saved), QString());
      QCOMPARE(opened.window.session().plot(), plot);
      // The plot lines must not turn into entries, nor be taken for outputs of the one input in
      // the file.
      QCOMPARE(opened.lines(), QStringList({">> a = 3", "3"}));
    }
    Window next;
    next.window.setDataFolder(folder.path());
    auto* dock = next.window.findChild<QDockWidget*>(QStringLiteral("plot"));
    // isHidden tells whether the dock itself was hidden, which can be asked although its window
    // was not shown; isVisible would be false in either case.
    QVERIFY(!dock->isHidden());
    QVERIFY(next.window.findChild<QAction*>(QStringLiteral("actionPlot"))->isChecked());
    QCOMPARE(next.window.sessionFiles().continuePreviousSession(), QString());
    QCOMPARE(next.window.session().plot(), plot);
    QCOMPARE(next.window.findChild<PlotPanel*>()->plot(), plot);
  }

  // Whatever the window writes as its log, it can continue: here inputs of
  // almost the longest length, more than a chosen file may hold.
  void continuesALogBeyondTheFileLimits() {
    QTemporaryDir folder;
    std::string text = std::string(frontend::sessionfile::firstLine) + '\n';
    // Each input is a number padded with blanks to 999,999 or 1,000,000 characters. Seventeen of
    // them come to just under 17,000,000, which with the outputs is above 16 MB (16,777,216),
    // while sixteen would stay below it.
    for (int i = 0; i < 17; ++i) {
      frontend::sessionfile::appendEntry(text, std::to_string(i) + std::string(999'998, ' '), std::to_string(i));
    }
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("sessions")));
    QFile log(folder.filePath(QStringLiteral("sessions/session-1.calc")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(text.data(), qint64(text.size()));
    log.close();
    QVERIFY(log.size() > qint64(sessionfile::largestFile));
    {
      // Opened from the sessions folder, it is no file over the limits.
      Window opened;
      opened.window.setDataFolder(folder.path());
      QCOMPARE(opened.window.sessionFiles().openSession(log.fileName()), QString());
      QCOMPARE(opened.lines().size(), 2 * 17);
    }
    Window next;
    next.window.setDataFolder(folder.path());
    // Looked up with contains because the window that opened the file above may have left a log of
    // its own in the same folder.
    QVERIFY(next.window.sessionFiles().previousSessions().contains(log.fileName()));
    QCOMPARE(next.window.sessionFiles().continueSession(log.fileName()), QString());
    QCOMPARE(next.lines().size(), 2 * 17);
    QCOMPARE(next.lines().last(), QStringLiteral("16"));
    // The last line is the result of the seventeenth input and the one three from the end that of
    // the sixteenth, so 16 and 15 must differ: each input ran by itself.
    QVERIFY(next.lines().last() != next.lines().at(next.lines().size() - 3));
  }

#ifndef Q_OS_WIN
  // Inputs that cannot go into the history file are kept in memory, and
  // the window says so once.
  void aHistoryThatCannotBeSavedIsSaidOnce() {
    QTemporaryDir folder;
    Window w;
    w.window.setDataFolder(folder.path());
    w.enter(QStringLiteral("1"));
    QVERIFY(w.window.findChild<QLabel*>(QStringLiteral("troubleNote")) == nullptr);
    QLabel* note = nullptr;
    {
      // While this object lives, files cannot grow, which makes writing fail as on a full disk.
      // The block ends before the files are read again, so that the window can write then.
      const FileSizeLimit full(0);
      w.enter(QStringLiteral("2"));
      note = w.window.findChild<QLabel*>(QStringLiteral("troubleNote"));
      QVERIFY(note != nullptr);
      QVERIFY(note->text().contains(QStringLiteral("history")));
      QVERIFY(note->text().contains(QStringLiteral("session log")));
      // Emptied by hand, so that a second message would be noticed: the next input fails to be
      // saved as well and must leave the note empty.
      note->clear();
      w.enter(QStringLiteral("3"));
      QCOMPARE(note->text(), QString());
    }
    QCOMPARE(w.line->history().entries(), QStringList({"1", "2", "3"}));
    // Once there is room again, the log catches up and the note goes.
    w.enter(QStringLiteral("4"));
    QVERIFY(w.window.statusBar()->isHidden());
    const QFileInfoList logs = QDir(folder.filePath(QStringLiteral("sessions"))).entryInfoList({QStringLiteral("*.calc")});
    QCOMPARE(logs.size(), 1);
    // All four inputs are in the log, so the two that could not be written at the time were kept
    // and written later, in the one log that there is.
    QCOMPARE(sessionfile::read(logs.first().filePath(), sessionfile::Source::Log).inputs.size(), std::size_t(4));
  }
#endif

  // Session files dropped on the window open; dragged over the input line,
  // they are the window's, not text for the line.
  void droppedSessionFilesOpen() {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("dropped.calc")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("d = 7\n# 7\n");
    file.close();
    Window w;
    QMimeData mime;
    // The path is offered both as a URL and as text, as a file manager may do. A line edit takes
    // dropped text by itself, so this is the case where it could insert the path instead.
    mime.setUrls({QUrl::fromLocalFile(file.fileName())});
    mime.setText(file.fileName());
    // Entered over the line, the drag goes on to the window, which takes
    // the drop.
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.line, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.line, &drop);
    QCOMPARE(w.lines(), QStringList({">> d = 7", "7"}));
    // The file was opened and its path did not also end up in the line.
    QCOMPARE(w.line->text(), QString());
  }

  // Export writes what the console shows; the file's name says how.
  void exportsTheConsole() {
    QTemporaryDir folder;
    Window w;
    w.enter(QStringLiteral("a<b"));
    w.enter(QStringLiteral("2 * 3"));
    const QString text = folder.filePath(QStringLiteral("session.txt"));
    const QString page = folder.filePath(QStringLiteral("session.html"));
    QCOMPARE(w.window.sessionFiles().exportSession(text), QString());
    QCOMPARE(w.window.sessionFiles().exportSession(page), QString());
    QFile read(text);
    QVERIFY(read.open(QIODevice::ReadOnly));
    QCOMPARE(read.readAll(), QByteArray(">> a<b\nnear line 1: Variable \"a\" is undefined\n>> 2 * 3\n6\n"));
    QFile html(page);
    QVERIFY(html.open(QIODevice::ReadOnly));
    QVERIFY(html.readAll().contains("&gt;&gt; a&lt;b"));
    // Where a file was opened is marked; the console does not show it.
    const QString saved = folder.filePath(QStringLiteral("saved.calc"));
    QCOMPARE(w.window.sessionFiles().saveSession(saved), QString());
    QCOMPARE(w.window.sessionFiles().openSession(saved), QString());
    // Two inputs typed and the same two opened, with two lines each. The mark of where the file
    // was opened is not among them, though the export contains it.
    QCOMPARE(w.lines().size(), 8);
    QCOMPARE(w.window.sessionFiles().exportSession(text), QString());
    // Closed and opened again, because a handle from before the second export may still refer to
    // the earlier contents.
    read.close();
    QVERIFY(read.open(QIODevice::ReadOnly));
    const QByteArray exported = read.readAll();
    QVERIFY2(exported.endsWith(">> 2 * 3\n6\n--- Opened saved.calc ---\n>> a<b\n"
                                    "near line 3: Variable \"a\" is undefined\n>> 2 * 3\n6\n"),
             exported.constData());
    // The folder does not exist, so the export has to report a failure and not return the empty
    // message that stands for success.
    QVERIFY(!w.window.sessionFiles().exportSession(folder.filePath(QStringLiteral("missing/session.txt"))).isEmpty());
#ifndef Q_OS_WIN
    // Nothing replaces what is not a regular file.
    const QString fifo = folder.filePath(QStringLiteral("fifo.calc"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(w.window.sessionFiles().saveSession(fifo), QStringLiteral("fifo.calc is not a regular file."));
    QCOMPARE(w.window.sessionFiles().exportSession(fifo), QStringLiteral("fifo.calc is not a regular file."));
    // The message alone is not enough: the FIFO must still be there and not have been replaced by
    // a file of the same name.
    QVERIFY(!QFileInfo(fifo).isFile());
    QCOMPARE(w.window.sessionFiles().saveSession(folder.path()), QFileInfo(folder.path()).fileName() + QStringLiteral(" is not a regular file."));
#endif
  }

  // Files opened or saved are offered again under Open Recent, newest
  // first, and the sessions kept are one click away.
  void remembersRecentSessions() {
    QTemporaryDir folder;
    Window w;
    w.window.setDataFolder(folder.path());
    w.enter(QStringLiteral("1"));
    const QString first = folder.filePath(QStringLiteral("first.calc"));
    const QString second = folder.filePath(QStringLiteral("second.calc"));
    QCOMPARE(w.window.sessionFiles().saveSession(first), QString());
    QCOMPARE(w.window.sessionFiles().saveSession(second), QString());
    // Opening the first file again moves it ahead of the second and does not list it twice, which
    // is the order compared below.
    QCOMPARE(w.window.sessionFiles().openSession(first), QString());
    auto* recent = w.window.findChild<QMenu*>(QStringLiteral("menuRecent"));
    QVERIFY(recent != nullptr);
    QMetaObject::invokeMethod(recent, "aboutToShow");
    QStringList names;
    for (const QAction* action : recent->actions()) {
      if (!action->isSeparator()) names << action->text();
    }
    // Then the folder of the sessions kept, where Open starts.
    QCOMPARE(names, QStringList({"first.calc", "second.calc", "&Sessions Folder\u2026"}));
  }

  // F1 opens the manual, at the entry of the built-in name at the cursor;
  // every built-in name has one. Escape closes it.
  void f1OpensTheManual() {
    Window w;
    w.window.show();
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.line->setText(QStringLiteral("2*sqrt(9)"));
    // Position 4 lies within the name, between "sq" and "rt", so the whole word around the cursor
    // has to be found and not just the part before it.
    w.line->setCursorPosition(4);
    QTest::keyClick(w.line, Qt::Key_F1);
    // The manual is a window of its own and not a child that findChild would reach by name, so it
    // is looked for by type among the top-level widgets.
    Manual* manual = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* found = qobject_cast<Manual*>(widget)) manual = found;
    }
    QVERIFY(manual != nullptr);
    QVERIFY(manual->isVisible());
    QTextBlock at = manual->browser()->textCursor().block();
    QCOMPARE(at.text(), QStringLiteral("sqrt"));
    QCOMPARE(at.blockFormat().headingLevel(), 3);
    QCOMPARE(at.next().text(), QStringLiteral("sqrt(x): square root"));
    for (const frontend::BuiltIn& entry : frontend::builtIns()) {
      // The text is built with an explicit length because a view need not end with a zero byte. On
      // failure the name of the built-in that has no entry is printed.
      QVERIFY2(manual->browser()->toPlainText().contains(QString::fromLatin1(entry.use.data(), qsizetype(entry.use.size())) + QStringLiteral(": ")),
               std::string(entry.name).c_str());
    }
    // Elsewhere, from the top.
    w.line->setText(QStringLiteral("12 + a"));
    w.window.findChild<QAction*>(QStringLiteral("actionManual"))->trigger();
    // The cursor stands after "a", which is no built-in name, so the manual returns to its start
    // and not to where it was left.
    QCOMPARE(manual->browser()->textCursor().position(), 0);
    QCOMPARE(manual->browser()->document()->begin().text(), QStringLiteral("Brantel Calc manual"));
    QVERIFY(!manual->browser()->toPlainText().contains(QStringLiteral("<!--")));
    QVERIFY(QTest::qWaitForWindowActive(manual));
    QTest::keyClick(manual->browser(), Qt::Key_Escape);
    QVERIFY(!manual->isVisible());
    // Escape closed the manual and went no further; in the input line the same key would have
    // cleared the text.
    QCOMPARE(w.line->text(), QStringLiteral("12 + a"));
  }

  void aboutOpensAParentlessDialog() {
    Window w;
    ModalCloser closer;
    auto* about = w.window.findChild<QAction*>(QStringLiteral("actionAbout"));
    QVERIFY(about != nullptr);
    about->trigger();
    QVERIFY(closer.seen);
    QVERIFY(closer.parentless);
    QCOMPARE(closer.title, QStringLiteral("Dialog"));
  }

  // A failure that is not a script error still skips the rest of its line:
  // nothing of it may become part of the next input.
  void rangeFailureLeaksNothingIntoTheNextInput() {
    Window w;
    w.enter(QStringLiteral("sqrt 9-1"));
    w.enter(QStringLiteral("2+2"));
    QCOMPARE(w.lines(), QStringList({">> sqrt 9-1", "near line 1: Unkown Error", ">> 2+2", "4"}));
  }

  void aboutWhileAboutIsOpenDoesNothing() {
    Window w;
    auto* about = w.window.findChild<QAction*>(QStringLiteral("actionAbout"));
    int dialogs = 0;
    // Runs inside the event loop of the dialog that the later trigger() opens. It counts the
    // visible dialogs after a second request and then closes the one found, without which that
    // trigger() would not return.
    QTimer::singleShot(50, [&] {
      about->trigger();  // returns at once: one dialog is open already
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<Welcome*>(widget) != nullptr && widget->isVisible()) ++dialogs;
      }
      if (QWidget* open = visibleWelcome()) open->close();
    });
    about->trigger();
    QCOMPARE(dialogs, 1);
  }

  void previewShowsWhatTheInputWouldGive_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << "" << "";
    // Blank text previews as nothing, although entering an empty line gives "<UNDEFINED>".
    QTest::newRow("blank") << "   " << "";
    QTest::newRow("sum") << "1+2" << "= 3";
    QTest::newRow("symbols") << "2\u00D7\u03C0" << "= 6.28318530717959";
    // A preview is not an input of the session yet, so its error comes without a line number.
    QTest::newRow("error") << "x +" << "= Variable \"x\" is undefined";
    QTest::newRow("assignment") << "y = 4" << "= 4";
  }

  // After an error was previewed, a result is previewed in the text's own
  // colour again, not in the error's.
  void previewColourFollowsTheOutcome() {
    Window w;
    w.window.show();
    auto* preview = w.window.findChild<QLabel*>(QStringLiteral("preview"));
    // Read from the parent, since the label's own palette changes with the outcome and may not
    // have the plain colour at this moment.
    const QColor text = preview->parentWidget()->palette().color(QPalette::WindowText);
    w.line->setText(QStringLiteral("6*"));
    // Copied while the error is on display, and compared at the end to make sure that the two
    // colours differ at all; if they were equal, the check before it would prove nothing.
    const QColor error = preview->palette().color(QPalette::WindowText);
    w.line->setText(QStringLiteral("6*7"));
    QCOMPARE(preview->text(), QStringLiteral("= 42"));
    QCOMPARE(preview->palette().color(QPalette::WindowText).rgb(), text.rgb());
    QVERIFY(error.rgb() != text.rgb());
  }

  void previewShowsWhatTheInputWouldGive() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Window w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    auto* preview = w.window.findChild<QLabel*>(QStringLiteral("preview"));
    QVERIFY(preview != nullptr);
    w.line->insert(typed);
    QCOMPARE(preview->text(), shown);
    QCOMPARE(QApplication::focusWidget(), w.line);
    QVERIFY(w.lines().isEmpty());  // a preview appends nothing
    // The preview changed nothing: the assignment is not made until Enter.
    w.enter(QStringLiteral("y"));
    QCOMPARE(w.lines().last(), QStringLiteral("near line 1: Variable \"y\" is undefined"));
  }

  // Keys go to the popup while it is open, as a real keyboard's do, and to
  // the input line otherwise (the offscreen platform does not always give
  // the window back its focus when the popup closes).
  static QWidget* keyTarget(const Window& w) {
    return QApplication::activePopupWidget() != nullptr ? QApplication::activePopupWidget() : w.line;
  }

  // What the completer offers after typing `typed` at the end of the line.
  // Each with what is shown beside it when `described`.
  static QStringList offers(Window& w, const QString& typed, bool described = false) {
    w.line->clear();
    // The text is typed key by key, because a completer reacts to editing by the user and not to
    // text set by the program.
    QTest::keyClicks(w.line, typed);
    auto* completer = w.window.findChild<QCompleter*>();
    // No completer or a closed popup counts as no offers, so a test can ask for an empty list
    // without knowing which of the two it was.
    if (completer == nullptr || !completer->popup()->isVisible()) return {};
    QStringList out;
    // This is the filtered model, holding just the rows that match what was typed, with the name
    // in the first column and its description in the second.
    const QAbstractItemModel* model = completer->completionModel();
    for (int row = 0; row < model->rowCount(); ++row) {
      out << model->index(row, 0).data().toString() +
                 (described ? QStringLiteral(" | ") + model->index(row, 1).data().toString() : QString());
    }
    return out;
  }

  void completionOffersNamesAndMembers() {
    Window w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.enter(QStringLiteral("o = Object()"));
    w.enter(QStringLiteral("o.alpha = 1"));
    w.enter(QStringLiteral("o.beta.gamma = 2"));
    w.enter(QStringLiteral("sinus = 3"));
    QCOMPARE(offers(w, QStringLiteral("si")), QStringList({"sin", "sinh", "sinus"}));
    QCOMPARE(offers(w, QStringLiteral("2*co")), QStringList({"cos", "cosh"}));
    QCOMPARE(offers(w, QStringLiteral("o.")), QStringList({"alpha", "beta"}));
    QCOMPARE(offers(w, QStringLiteral("o.beta.g")), QStringList({"gamma"}));
    // After a digit the "e" begins an exponent and not a name, so "e", "exit" and "exp" must not
    // be offered; after an operator, as in "2*e", they are.
    QCOMPARE(offers(w, QStringLiteral("1.5e")), QStringList());
    QCOMPARE(offers(w, QStringLiteral("2e")), QStringList());
    QCOMPARE(offers(w, QStringLiteral("nothing.")), QStringList());
    // Each explains itself: a built-in what it is for, the session's own
    // names their kind and value.
    QCOMPARE(offers(w, QStringLiteral("si"), true),
             QStringList({"sin | sine of an angle in radians", "sinh | hyperbolic sine", "sinus | Number: 3"}));
    // Assigning to o.beta.gamma created beta on the way without giving it a value, so it is
    // offered as undefined.
    QCOMPARE(offers(w, QStringLiteral("o."), true),
             QStringList({"alpha | Number: 1", "beta | Undefined: <UNDEFINED>"}));
  }

  // Enter evaluates the line as typed while names are offered: "r" is not
  // "rate", and "2*e" does not become "2*exit" and close the window.
  void enterNeverTakesAnOfferedName() {
    Window w;
    w.window.show();
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.enter(QStringLiteral("r = 2"));
    w.enter(QStringLiteral("rate = 0.07"));
    QCOMPARE(offers(w, QStringLiteral("r")), QStringList({"r", "rate"}));
    QTest::keyClick(keyTarget(w), Qt::Key_Return);
    // The two assignments take the first four lines, so this looks at the new entry alone.
    QCOMPARE(w.lines().mid(4), QStringList({">> r", "2"}));
    QCOMPARE(offers(w, QStringLiteral("2*e")), QStringList({"e", "exit", "exp"}));
    QTest::keyClick(keyTarget(w), Qt::Key_Return);
    // The second Return meets an empty line and adds an entry of its own. It is there for the case
    // that the first was used up by the popup, when "2*exit" would run now.
    QTest::keyClick(keyTarget(w), Qt::Key_Return);
    // Lets a pending request to close the window take effect before the window is checked.
    QCoreApplication::processEvents();
    QCOMPARE(w.lines().mid(6), QStringList({">> 2*e", "5.43656365691809", ">>", "<UNDEFINED>"}));
    QVERIFY(w.window.isVisible());
    // Moving into the list and Enter takes the name; Enter again evaluates.
    offers(w, QStringLiteral("ra"));
    QTest::keyClick(keyTarget(w), Qt::Key_Down);
    QTest::keyClick(keyTarget(w), Qt::Key_Return);
    QCoreApplication::processEvents();
    // The name is in the line but was not evaluated yet; that takes one more Return.
    QCOMPARE(w.line->text(), QStringLiteral("rate"));
    QTest::keyClick(keyTarget(w), Qt::Key_Return);
    QCOMPARE(w.lines().last(), QStringLiteral("0.07"));
  }

  // A copied line with its line break, or two lines, run as the one line
  // the input shows; the line numbers move by one per input.
  void pastedLinesRunAsTheLineShown() {
    Window w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // The en dash and the dot operator become "-" and "*", and the break between the two lines
    // becomes a blank, so this runs as (15 - 3) * 2 +1 = 25. The line end at the end of the second
    // paste is dropped.
    QApplication::clipboard()->setText(QStringLiteral("(15 \u2013 3) \u22C5 2\n+1"));
    QTest::keyClick(w.line, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(w.line, Qt::Key_Return);
    QApplication::clipboard()->setText(QStringLiteral("(15 \u2013 3) \u22C5 2\r\n"));
    QTest::keyClick(w.line, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(w.line, Qt::Key_Return);
    w.enter(QStringLiteral("x"));
    QCOMPARE(w.lines(), QStringList({">> (15 - 3) * 2 +1", "25", ">> (15 - 3) * 2", "24", ">> x",
                                     "near line 3: Variable \"x\" is undefined"}));
  }

  void webSpacesAreBlanks() {
    Window w;
    w.enter(QStringLiteral("12\u00A0\u00D7\u00A03"));
    // The sign for pi directly after a letter gets a blank in front of it; without it the two
    // would merge into a new name, "rpi".
    w.enter(QStringLiteral("r\u03C0 = 1"));
    QCOMPARE(w.lines(), QStringList({">> 12 * 3", "36", ">> r pi = 1", "near line 2: Variable \"r\" is undefined"}));
  }

  // The engine's own conversion gives what Qt's Latin-1 conversion of the
  // spelled text gives, characters outside Latin-1 and beyond U+FFFF too.
  void sourceIsQtsLatin1OfTheSpelledText_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("ascii") << QStringLiteral("o.a = 2^3");
    QTest::newRow("symbols") << QStringLiteral("\u221A(2)\u00D7\u03C0 \u2212 1");
    QTest::newRow("latin-1") << QStringLiteral("caf\u00E9 \u00FF");
    QTest::newRow("outside") << QStringLiteral("\u20AC \u4E2D");
    // This character takes four bytes in UTF-8 and two units in a QString, so a conversion that
    // counts characters may differ from one that counts units.
    QTest::newRow("beyond U+FFFF") << QString::fromUtf8("x \xF0\x9F\x98\x80 y");
  }
  void sourceIsQtsLatin1OfTheSpelledText() {
    QFETCH(QString, typed);
    const QByteArray utf8 = typed.toUtf8();
    const std::string spelled = script::rewriteSymbols(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    // The expected text takes the long way, rewriting the symbols first and then converting
    // through a QString. toSource has to reach the same from the typed text in one call.
    const QByteArray expected = QString::fromUtf8(spelled.data(), qsizetype(spelled.size())).toLatin1();
    QCOMPARE(QByteArray::fromStdString(script::toSource(std::string_view(utf8.constData(), std::size_t(utf8.size())))),
             expected);
  }

  // Where the keyboard and the text end up after a sequence of keys, each
  // sent where the keyboard is, with both panels shown (docked or
  // floating) and "1+" typed. A step is a key, "shift+", "alt+" or "ctrl+"
  // before it as needed.
  void everyPaneIsReachedByKeys_data() {
    QTest::addColumn<bool>("floating");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("text");
    for (const bool floating : {false, true}) {
      // Adds a row and fills its first column, so each call below goes on with the keys, the
      // expected focus and the expected text. Both layouts run through the same list.
      const auto row = [floating](const char* name) -> QTestData& {
        return QTest::addRow("%s, %s", floating ? "floating" : "docked", name) << floating;
      };
      row("F6 to the console") << QStringList{"F6"} << "textEdit" << "1+";
      row("F6 to the Variables filter") << QStringList{"F6", "F6"} << "variablesFilter" << "1+";
      row("F6 to the plot") << QStringList{"F6", "F6", "F6"} << "plotExpression" << "1+";
      // F6 goes from the line to the console, the Variables filter and the plot, and the fourth
      // press is back at the line.
      row("F6 round again") << QStringList{"F6", "F6", "F6", "F6"} << "lineEdit" << "1+";
      row("Shift+F6 back to the plot") << QStringList{"shift+F6"} << "plotExpression" << "1+";
      row("Escape from the plot") << QStringList{"shift+F6", "Escape"} << "lineEdit" << "1+";
      row("Escape from the tree") << QStringList{"F6", "F6", "Tab", "Escape"} << "lineEdit" << "1+";
      // The panel between the console and the plot is hidden by F9, so one step back from the plot
      // now skips it and reaches the console.
      row("F9 from the plot hides the Variables panel")
          << QStringList{"shift+F6", "F9", "shift+F6"} << "textEdit" << "1+";
      row("Escape in the line clears it") << QStringList{"Escape"} << "lineEdit" << "";
      row("Alt letters never type") << QStringList{"alt+X", "alt+2"} << "lineEdit" << "1+";
      // With names offered after "sq", Escape belongs to the popup first and leaves the text
      // alone; the next row presses it again to clear the line.
      row("Escape closes the list first") << QStringList{"s", "q", "Escape"} << "lineEdit" << "1+sq";
      row("and then clears the line") << QStringList{"s", "q", "Escape", "Escape"} << "lineEdit" << "";
    }
  }
  void everyPaneIsReachedByKeys() {
    QFETCH(bool, floating);
    QFETCH(QStringList, keys);
    QFETCH(QString, focus);
    QFETCH(QString, text);
    Window w;
    w.window.show();
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QTest::keyClick(w.line, Qt::Key_F9);
    QTest::keyClick(w.line, Qt::Key_F8);
    // Done once both panels are open. Opening and undocking them may move the keyboard, which is
    // why it is brought back to the line before the steps begin.
    for (auto* dock : w.window.findChildren<QDockWidget*>()) dock->setFloating(floating);
    PaneFocusBack(w);
    QTest::keyClicks(w.line, QStringLiteral("1+"));
    // Without a window manager, a list of names that closes leaves no
    // window active: the keys then go to the line, which had them before.
    const auto focused = [&w] {
      return QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : static_cast<QWidget*>(w.line);
    };
    for (const QString& step : keys) {
      // Chosen anew for every step, since each key may open a popup, close one or move the focus,
      // and the next has to go where a real keyboard would send it.
      QWidget* target = QApplication::activePopupWidget() != nullptr ? QApplication::activePopupWidget() : focused();
      // A step is written like a shortcut, so Qt can parse it: "shift+F6" gives the key F6 with
      // the Shift modifier.
      const QKeySequence sequence(step);
      const QKeyCombination combination = sequence[0];
      QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
      QCoreApplication::processEvents();
    }
    QCOMPARE(focused()->objectName(), focus);
    QCOMPARE(w.line->text(), text);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
  }

  // Alt and a menu's letter opens that menu, Help's too, also from a
  // floating panel; nothing is typed.
  void altOpensEveryMenu_data() {
    QTest::addColumn<bool>("fromPanel");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("menu");
    for (const bool fromPanel : {false, true}) {
      const char* where = fromPanel ? "from the floating plot" : "from the line";
      QTest::addRow("File %s", where) << fromPanel << int(Qt::Key_F) << "menuFile";
      QTest::addRow("Edit %s", where) << fromPanel << int(Qt::Key_E) << "menuEdit";
      QTest::addRow("View %s", where) << fromPanel << int(Qt::Key_V) << "menuView";
      QTest::addRow("Help %s", where) << fromPanel << int(Qt::Key_H) << "menuHelp";
    }
  }
  void altOpensEveryMenu() {
    QFETCH(bool, fromPanel);
    QFETCH(int, key);
    QFETCH(QString, menu);
    Window w;
    w.window.show();
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QWidget* target = w.line;
    if (fromPanel) {
      QTest::keyClick(w.line, Qt::Key_F8);
      auto* dock = w.window.findChild<QDockWidget*>(QStringLiteral("plot"));
      dock->setFloating(true);
      dock->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(dock));
      // A text field of the panel is used as the starting point, so that a letter typed by mistake
      // would show in its text.
      target = dock->findChild<QLineEdit*>(QStringLiteral("plotFrom"));
      target->setFocus();
    }
    const QString before = qobject_cast<QLineEdit*>(target)->text();
    QTest::keyClick(target, Qt::Key(key), Qt::AltModifier);
    // The menu may open only after further events, so it is waited for and not checked at once.
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    QCOMPARE(QApplication::activePopupWidget()->objectName(), menu);
    QCOMPARE(qobject_cast<QLineEdit*>(target)->text(), before);
    QApplication::activePopupWidget()->close();
  }

  void tabNeverLeavesTheInputLine() {
    Window w;
    w.window.show();
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.line->setFocus();
    QTest::keyClicks(w.line, QStringLiteral("1+"));
    // Sent to the popup if one is open, where Tab could also be taken for moving to the next
    // widget; in both cases the keyboard has to stay with the line.
    QTest::keyClick(keyTarget(w), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.line);
    QTest::keyClicks(keyTarget(w), QStringLiteral("2"));
    QTest::keyClick(keyTarget(w), Qt::Key_Return);
    // The input reads "1+2", so Tab added no character between the two parts either.
    QCOMPARE(w.lines(), QStringList({">> 1+2", "3"}));
  }

  void inspectorShowsTheBindingsAsATree() {
    QTemporaryDir folder;
    Window w;
    w.window.setDataFolder(folder.path());
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    auto* dock = w.window.findChild<QDockWidget*>(QStringLiteral("inspector"));
    QVERIFY(dock != nullptr);
    QVERIFY(dock->isHidden());
    w.enter(QStringLiteral("early = 1"));  // bound before the panel is first made
    QTest::keyClick(w.line, Qt::Key_F9);
    QVERIFY(!dock->isHidden());
    auto* view = w.window.findChild<QTreeView*>(QStringLiteral("variables"));
    QVERIFY(view != nullptr);
    w.enter(QStringLiteral("o = Object()"));
    w.enter(QStringLiteral("o.a.b = 7"));
    QAbstractItemModel* model = view->model();
    QModelIndex o;
    for (int row = 0; row < model->rowCount(); ++row) {
      if (model->index(row, 0).data().toString() == QLatin1String("o")) o = model->index(row, 0);
    }
    QVERIFY(o.isValid());
    // The user's names, then the built-in ones in a folded group.
    QCOMPARE(model->rowCount(), 3);
    // Names of the session come first, in the order seen here, and the built-in group follows them
    // as the last of the three rows.
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("early"));
    QCOMPARE(o.row(), 1);
    const QModelIndex builtIn = model->index(2, 0);
    QCOMPARE(builtIn.data().toString(), QStringLiteral("Built-in"));
    // The number of built-in names, so it has to change together with them.
    QCOMPARE(model->rowCount(builtIn), 19);
    QVERIFY(!view->isExpanded(builtIn));
    QCOMPARE(o.siblingAtColumn(1).data().toString(), QStringLiteral("Object"));
    QCOMPARE(o.siblingAtColumn(2).data().toString(), QStringLiteral("Object() {nativa code}"));
    // The object reports that it has children while its row count is still 0. The view draws its
    // arrow from the first and asks for the rows only when the arrow is used.
    QVERIFY(model->hasChildren(o));
    QCOMPARE(model->rowCount(o), 0);  // not read until expanded
    view->expand(o);
    // Rows are read after expanding, so events are processed before they are counted.
    QCoreApplication::processEvents();
    QCOMPARE(model->rowCount(o), 1);
    const QModelIndex a = model->index(0, 0, o);
    view->expand(a);
    QCoreApplication::processEvents();
    const QModelIndex b = model->index(0, 0, a);
    QCOMPARE(b.siblingAtColumn(2).data().toString(), QStringLiteral("7"));
    // Double-click inserts the chain.
    view->doubleClicked(b);
    // The whole chain from the top is inserted, since the last name alone would mean nothing as an
    // input.
    QCOMPARE(w.line->text(), QStringLiteral("o.a.b"));
    // Shown again after a restart, from the data folder.
    Window again;
    // The first window is still open here, so its setting must have been written when the panel
    // was shown and not when the window closes.
    again.window.setDataFolder(folder.path());
    QVERIFY(!again.window.findChild<QDockWidget*>(QStringLiteral("inspector"))->isHidden());
  }

  void inspectorOpensADeepChainLazily() {
    Window w;
    w.window.show();
    auto* dock = w.window.findChild<QDockWidget*>(QStringLiteral("inspector"));
    dock->show();
    w.enter(QStringLiteral("o = Object()"));
    QString chain = QStringLiteral("o");
    // A chain of 20,000 members. A panel that read all of it in advance, or went down it
    // recursively, would fail here or take far too long.
    for (int i = 0; i < 20'000; ++i) chain += QStringLiteral(".a");
    w.enter(chain + QStringLiteral(" = 1"));
    auto* view = w.window.findChild<QTreeView*>(QStringLiteral("variables"));
    QAbstractItemModel* model = view->model();
    QModelIndex node;
    for (int row = 0; row < model->rowCount(); ++row) {
      if (model->index(row, 0).data().toString() == QLatin1String("o")) node = model->index(row, 0);
    }
    for (int depth = 0; depth < 50; ++depth) {
      view->expand(node);
      QCoreApplication::processEvents();
      // Each level has one row, which exists only after its parent was expanded, so the loop also
      // shows that a step reads one level.
      QCOMPARE(model->rowCount(node), 1);
      node = model->index(0, 0, node);
    }
    // The tool tip is the chain to the node: "o" and fifty times ".a" make 1 + 2 * 50 = 101
    // characters.
    QCOMPARE(node.data(Qt::ToolTipRole).toString().size(), 1 + 2 * 50);
  }

  void variablesFilterFindsNamesInBothGroups() {
    Window w;
    w.window.show();
    w.window.findChild<QDockWidget*>(QStringLiteral("inspector"))->show();
    w.enter(QStringLiteral("sinus = 1"));
    w.enter(QStringLiteral("cost = 2"));
    auto* filter = w.window.findChild<QLineEdit*>(QStringLiteral("variablesFilter"));
    auto* view = w.window.findChild<QTreeView*>(QStringLiteral("variables"));
    QVERIFY(filter != nullptr);
    filter->setText(QStringLiteral("SIN"));
    QAbstractItemModel* model = view->model();
    // The row "cost" is gone, which leaves "sinus" and the built-in group. The filter ignores case
    // and matches inside a name, so "asin" is found as well.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("sinus"));
    const QModelIndex builtIn = model->index(1, 0);
    QVERIFY(view->isExpanded(builtIn));
    QStringList names;
    for (int row = 0; row < model->rowCount(builtIn); ++row) names << model->index(row, 0, builtIn).data().toString();
    QCOMPARE(names, QStringList({"asin", "sin", "sinh"}));
    filter->setText(QStringLiteral("zzz"));
    // A group without a match disappears too, and does not stay behind empty.
    QCOMPARE(model->rowCount(), 0);
    filter->clear();
    w.enter(QStringLiteral("sinus"));  // the tree follows the session while filtered or not
    QCOMPARE(model->rowCount(), 3);
    // Members match at any depth, shown open under the objects that hold
    // them; what leads to no match is left out.
    w.enter(QStringLiteral("o = Object()"));
    w.enter(QStringLiteral("o.inner.width = 3"));
    w.enter(QStringLiteral("o.other = 1"));
    w.enter(QStringLiteral("o.sub.deeper = 2"));
    filter->setText(QStringLiteral("WIDTH"));
    QCOMPARE(model->rowCount(), 1);
    const QModelIndex o = model->index(0, 0);
    QCOMPARE(o.data().toString(), QStringLiteral("o"));
    QVERIFY(view->isExpanded(o));
    // The members "other" and "sub" lead to no match at this point, so "inner" remains alone under
    // the object.
    QCOMPARE(model->rowCount(o), 1);
    const QModelIndex inner = model->index(0, 0, o);
    QCOMPARE(inner.data().toString(), QStringLiteral("inner"));
    QVERIFY(view->isExpanded(inner));
    QCOMPARE(model->rowCount(inner), 1);
    QCOMPARE(model->index(0, 2, inner).data().toString(), QStringLiteral("3"));
    w.enter(QStringLiteral("o.sub.widths = 4"));  // followed while filtered
    // Now "sub" has a match as well and joins "inner", without the filter being typed again.
    QCOMPARE(model->rowCount(model->index(0, 0)), 2);
    // A name that matches itself opens into all its members.
    filter->setText(QStringLiteral("inner"));
    const QModelIndex found = model->index(0, 0, model->index(0, 0));
    QCOMPARE(found.data().toString(), QStringLiteral("inner"));
    // What matches by its own name stays folded, unlike an object shown merely because of
    // something inside it.
    QVERIFY(!view->isExpanded(found));
    view->expand(found);
    QCoreApplication::processEvents();
    QCOMPARE(model->rowCount(found), 1);
  }

  // A member found too deep to be drawn open is not looked for: the tree
  // stays drawable however deep the session's values go.
  void variablesFilterStopsShortOfADeepChain() {
    Window w;
    w.window.show();
    w.window.findChild<QDockWidget*>(QStringLiteral("inspector"))->show();
    w.enter(QStringLiteral("o = Object()"));
    w.enter(QStringLiteral("o") + QStringLiteral(".a").repeated(90'000) + QStringLiteral(".found = 1"));
    // The same name a second time, close to the top, shows that the filter still works and leaves
    // out just the deep one.
    w.enter(QStringLiteral("o.near.found = 2"));
    auto* filter = w.window.findChild<QLineEdit*>(QStringLiteral("variablesFilter"));
    auto* view = w.window.findChild<QTreeView*>(QStringLiteral("variables"));
    filter->setText(QStringLiteral("found"));
    QCoreApplication::processEvents();
    const QModelIndex o = view->model()->index(0, 0);
    QCOMPARE(view->model()->rowCount(o), 1);
    QCOMPARE(view->model()->index(0, 0, o).data().toString(), QStringLiteral("near"));
  }

  // Showing the panel in a narrow window keeps the window's size.
  void showingVariablesNeverWidensTheWindow() {
    Window w;
    // Narrow on purpose: there is no room for the panel beside the console, so it has to float, as
    // docking it would force the window wider.
    w.window.resize(400, 520);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    const QSize before = w.window.size();
    auto* dock = w.window.findChild<QDockWidget*>(QStringLiteral("inspector"));
    QTest::keyClick(w.line, Qt::Key_F9);
    QCoreApplication::processEvents();
    QVERIFY(dock->isVisible());
    QCOMPARE(w.window.size(), before);
    QVERIFY(dock->isFloating());
    QVERIFY(dock->width() >= 150);
    QTest::keyClick(w.line, Qt::Key_F9);
    QVERIFY(dock->isHidden());
    // With room enough it docks beside the console.
    dock->setFloating(false);
    w.window.resize(900, 520);
    // At 900 pixels there is room, so the same command must dock the panel and again leave the
    // size of the window as it was.
    w.window.findChild<QAction*>(QStringLiteral("actionVariables"))->trigger();
    QCoreApplication::processEvents();
    QVERIFY(dock->isVisible() && !dock->isFloating());
    QCOMPARE(w.window.size(), QSize(900, 520));
  }

  // A first start shows at least fifteen lines of the console above the
  // whole keypad.
  void firstStartShowsFifteenLines() {
    QTemporaryDir folder;
    Window w;
    // The folder is empty, so there is no layout to restore and the window takes its initial one.
    w.window.restoreLayout(folder.path());
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // The integer division counts whole lines: 310 pixels at 20 per line, for instance, give 15.
    const int lines = w.console->viewport()->height() / QFontMetrics(w.console->font()).lineSpacing();
    QVERIFY2(lines >= 15, qPrintable(QString::number(lines)));
    QVERIFY(w.window.height() <= 600);
    const auto buttons = w.window.findChild<Keypad*>()->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 24);
    for (const QPushButton* button : buttons) {
      // The visible part of a button is as large as the button itself only if nothing covers it or
      // cuts it off at the window's edge.
      QCOMPARE(button->visibleRegion().boundingRect().size(), button->size());
      QVERIFY(button->height() >= button->minimumSizeHint().height());
    }
  }

  void layoutSurvivesARestart() {
    QTemporaryDir folder;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Limited to the screen's free area, since a larger window would be fitted to the screen when
    // restored and the sizes could not be equal.
    const QSize size(std::min(520, available.width()), std::min(430, available.height()));
    {
      Window w;
      w.window.restoreLayout(folder.path());
      w.window.resize(size);
      w.window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w.window));
      w.window.findChild<QDockWidget*>(QStringLiteral("inspector"))->show();
      w.window.close();
    }
    Window w;
    w.window.restoreLayout(folder.path());
    QCOMPARE(w.window.size(), size);
    QVERIFY(!w.window.findChild<QDockWidget*>(QStringLiteral("inspector"))->isHidden());
  }

  // Left on a screen that is not there any more, the window comes back on
  // the screen there is, no larger than it.
  void layoutNeverComesBackOffScreen() {
    QTemporaryDir folder;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    {
      Window w;
      w.window.restoreLayout(folder.path());
      // Beyond the right and lower edge of the screen and also 500 pixels wider than it, so both
      // the place and the width have to be corrected.
      w.window.setGeometry(available.right() + 3000, available.bottom() + 2000, available.width() + 500, 400);
      w.window.close();
    }
    Window w;
    w.window.restoreLayout(folder.path());
    QVERIFY2(available.contains(w.window.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(w.window.x())
                                                                   .arg(w.window.y())
                                                                   .arg(w.window.width())
                                                                   .arg(w.window.height())));
  }

  // The Variables panel reads the session only through names: it paints,
  // opens objects and answers a screen reader whatever the evaluations
  // freed, even before it has heard of them.
  void variablesPanelOutlivesWhatAReplayFrees() {
    Window w;
    w.window.resize(800, 500);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QTest::keyClick(w.line, Qt::Key_F9);
    auto* view = w.window.findChild<QTreeView*>(QStringLiteral("variables"));
    QVERIFY(view != nullptr);
    std::vector<sessionfile::Recorded> inputs;
    for (int i = 0; i < 2'000; ++i) {
      const std::string n = std::to_string(i);
      // Eight inputs in turn that bind, share and replace objects: p keeps an object after o was
      // bound to something else, and o.a changes from an object to a number. Each round thus frees
      // values that the panel may have shown.
      const std::string shapes[] = {"o = Object()", "o.a = Object()", "o.a.b" + n + " = " + n, "p = o",
                                    "o.a = " + n, "o = " + n, "p.a.c = o", "x" + std::to_string(i % 7) + " = p"};
      inputs.push_back({shapes[i % 8], std::nullopt});
    }
    Session& session = w.window.session();
    // Turns accessibility on without a screen reader, so that the tree builds the cells which the
    // loop asks for their names.
    QAccessible::setActive(true);
    QVERIFY(session.beginReplay(std::move(inputs), 0, {}));
    for (bool ended = false; !ended;) {
      {
        // The panels are not told of these inputs.
        const QSignalBlocker unheard(&session);
        // Runs the inputs 25 at a time, so the panel is made to read the session many times
        // between them, at states it was not told about.
        ended = session.replay(25).ended;
      }
      // Opening everything and painting at once makes the panel read now, before the events that
      // could bring it up to date.
      view->expandAll();
      view->viewport()->repaint();
      QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(view);
      QVERIFY(tree != nullptr);
      // At most 60 cells are asked in each round, which keeps the test short when the tree is
      // large.
      for (int child = 0; child < std::min(tree->childCount(), 60); ++child) {
        if (QAccessibleInterface* cell = tree->child(child)) (void)cell->text(QAccessible::Name);
      }
      QCoreApplication::processEvents();
    }
    w.enter(QStringLiteral("p.a.c"));
    // The last full round begins at i = 1992. Input 1997 sets o to 1997 and input 1998 assigns it
    // to p.a.c, where p still holds the object that o named at 1995.
    QCOMPARE(w.lines().last(), QStringLiteral("1997"));
    QAbstractItemModel* model = view->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) names << model->index(row, 0).data().toString();
    QVERIFY(names.contains(QStringLiteral("p")));
  }

  void orientationIsRecorded() {
    Window w;
    w.window.applyOrientation(0);
    QCOMPARE(w.window.orientation(), MainWindow::Orientation::Portrait);
    w.window.applyOrientation(1);
    QCOMPARE(w.window.orientation(), MainWindow::Orientation::Landscape);
    // Any number without a meaning of its own has to end as Automatic, not keep the Landscape set
    // just before.
    w.window.applyOrientation(7);
    QCOMPARE(w.window.orientation(), MainWindow::Orientation::Automatic);
  }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
