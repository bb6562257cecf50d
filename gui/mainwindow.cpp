// SPDX-License-Identifier: MIT
#include "gui/mainwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QSignalBlocker>
#include <QToolTip>
#include <QVBoxLayout>
#include <array>

#include "gui/welcome.h"
#include "script/runtime/interpreter.h"
#include "ui_edit.h"
#include "ui_mainwindow.h"

namespace {

// What each keypad button does to the input line, indexed by Keypad::Button.
struct KeyEffect {
  enum Kind { Insert, Backspace, Clear } kind;
  const char* text;
  int cursorBack;  // characters to move left after inserting
};

constexpr std::array<KeyEffect, 24> keyEffects{{
    {KeyEffect::Insert, "0", 0},      {KeyEffect::Insert, "1", 0},  {KeyEffect::Insert, "2", 0},
    {KeyEffect::Insert, "3", 0},      {KeyEffect::Insert, "4", 0},  {KeyEffect::Insert, "5", 0},
    {KeyEffect::Insert, "6", 0},      {KeyEffect::Insert, "7", 0},  {KeyEffect::Insert, "8", 0},
    {KeyEffect::Insert, "9", 0},      {KeyEffect::Insert, "+", 0},  {KeyEffect::Insert, "-", 0},
    {KeyEffect::Insert, "*", 0},      {KeyEffect::Insert, "/", 0},  {KeyEffect::Insert, "sqrt()", 1},
    {KeyEffect::Insert, "^", 0},      {KeyEffect::Insert, ".", 0},  {KeyEffect::Insert, "=", 0},
    {KeyEffect::Insert, "()", 1},     {KeyEffect::Insert, ")", 0},  {KeyEffect::Backspace, nullptr, 0},
    {KeyEffect::Clear, nullptr, 0},   {KeyEffect::Insert, "pi", 0}, {KeyEffect::Insert, "e", 0},
}};

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      interpreter(std::make_unique<script::Interpreter>()),
      ui(std::make_unique<Ui::MainWindow>()),
      edit(std::make_unique<Ui::Edit>()) {
  // exit and quit end the event loop once the current evaluation is shown.
  interpreter->setQuitHandler([] { QCoreApplication::quit(); });

  // The widgets and layouts made here belong to their Qt parents.
  auto* keypad = new Keypad(this);
  connect(keypad, &Keypad::buttonPressed, this, &MainWindow::keypadButtonPressed);

  auto* editWidget = new QWidget;
  edit->setupUi(editWidget);
  connect(edit->pushButton, &QPushButton::clicked, this, &MainWindow::evaluate);
  connect(edit->lineEdit, &QLineEdit::returnPressed, this, &MainWindow::evaluate);
  edit->lineEdit->installEventFilter(this);
  // One character more than we take, so that an insertion past the limit
  // is seen (the line edit would otherwise cut it to fit without a word).
  edit->lineEdit->setMaxLength(maxInputLength + 1);
  connect(edit->lineEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (text.size() > maxInputLength) {
      refuseOverlongInput();
    } else {
      acceptedInput_ = text;
    }
  });
  connect(edit->lineEdit, &QLineEdit::cursorPositionChanged, this, [this](int, int position) {
    if (edit->lineEdit->text().size() <= maxInputLength) acceptedCursor_ = position;
  });
  // The console is read-only and only grows: an undo history of every
  // insertion would cost memory for nothing.
  edit->textEdit->document()->setUndoRedoEnabled(false);

  // Connects actionAbout's triggered() to on_actionAbout_triggered() by name.
  ui->setupUi(this);

  auto* central = new QWidget;
  auto* centralLayout = new QVBoxLayout;
  centralLayout->addWidget(editWidget);
  centralLayout->addWidget(keypad);
  central->setLayout(centralLayout);
  setCentralWidget(central);

  edit->lineEdit->setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() = default;

void MainWindow::on_actionAbout_triggered() {
  // The dialog is not modal to the window, so its menu still works while it
  // runs; a second one would nest another event loop inside the first.
  if (aboutOpen_) return;
  aboutOpen_ = true;
  Welcome welcome;
  welcome.setVisible(true);
  welcome.exec();
  aboutOpen_ = false;
}

// Takes back the insertion that made the input too long, whole. (The line
// edit's own undo would take it back one character at a time.)
void MainWindow::refuseOverlongInput() {
  QLineEdit* line = edit->lineEdit;
  const QSignalBlocker quiet(line);
  line->setText(acceptedInput_);
  line->setCursorPosition(acceptedCursor_);
  QToolTip::showText(line->mapToGlobal(QPoint(0, line->height())),
                     tr("Not inserted: an input holds at most %L1 characters.").arg(maxInputLength), line);
}

void MainWindow::applyOrientation(unsigned choice) {
  switch (choice) {
    case 0: orientation_ = Orientation::Portrait; break;
    case 1: orientation_ = Orientation::Landscape; break;
    default: orientation_ = Orientation::Automatic; break;
  }
}

void MainWindow::evaluate() {
  const QString typed = edit->lineEdit->text();
  const QByteArray latin1 = typed.toLatin1();
  // Cleared before the run, so the input is gone whatever the outcome; the
  // history keeps it.
  edit->lineEdit->clear();
  history_.add(typed);

  const script::Outcome outcome =
      script::evaluateLine(*interpreter, std::string(latin1.constData(), std::size_t(latin1.size())));
  const QString source = QString::fromLatin1(latin1) + QLatin1Char('\n');

  appendToConsole(edit->textEdit, consoleFragment(source, outcome));
}

void MainWindow::keypadButtonPressed(Keypad::Button button) {
  const auto index = static_cast<std::size_t>(button);
  if (index >= keyEffects.size()) return;
  const KeyEffect& effect = keyEffects[index];
  QLineEdit* line = edit->lineEdit;
  switch (effect.kind) {
    case KeyEffect::Insert:
      line->insert(QString::fromLatin1(effect.text));
      if (effect.cursorBack > 0) line->cursorBackward(false, effect.cursorBack);
      break;
    case KeyEffect::Backspace: line->backspace(); break;
    case KeyEffect::Clear: line->clear(); break;
  }
}

// Whether inserting `text` (over the selection) keeps the input within the
// limit. Pastes and drops are checked before the line edit sees them: its
// own cutting to the maximum length is slow for long texts, and silent.
bool MainWindow::fitsInInput(const QString& text) const {
  const QLineEdit* line = edit->lineEdit;
  return line->text().size() - line->selectedText().size() + text.size() <= maxInputLength;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit->lineEdit) return QMainWindow::eventFilter(watched, event);
  QLineEdit* line = edit->lineEdit;
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        line->setText(key->key() == Qt::Key_Up ? history_.older() : history_.newer());
        return true;
      }
      if (key->matches(QKeySequence::Paste) && !fitsInInput(QApplication::clipboard()->text())) {
        refuseOverlongInput();
        return true;
      }
      break;
    }
    case QEvent::MouseButtonRelease:
      // The middle button pastes the primary selection on X11.
      if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
          QApplication::clipboard()->supportsSelection() &&
          !fitsInInput(QApplication::clipboard()->text(QClipboard::Selection))) {
        refuseOverlongInput();
        return true;
      }
      break;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (drop->mimeData() != nullptr && !fitsInInput(drop->mimeData()->text())) {
        drop->ignore();
        refuseOverlongInput();
        return true;
      }
      break;
    }
    case QEvent::ContextMenu: {
      // The standard menu, with its Paste checked like the shortcut. The
      // line edit names its actions only by their (translated) texts.
      std::unique_ptr<QMenu> menu(line->createStandardContextMenu());
      const QString pasteText = QCoreApplication::translate("QLineEdit", "&Paste");
      for (QAction* action : menu->actions()) {
        if (!action->text().startsWith(pasteText)) continue;
        action->disconnect();
        connect(action, &QAction::triggered, this, [this, line] {
          if (fitsInInput(QApplication::clipboard()->text())) {
            line->paste();
          } else {
            refuseOverlongInput();
          }
        });
      }
      menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    }
    default: break;
  }
  return QMainWindow::eventFilter(watched, event);
}
