// SPDX-License-Identifier: MIT
#include "gui/mainwindow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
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
  Welcome welcome;
  welcome.setVisible(true);
  welcome.exec();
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

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit->lineEdit && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      edit->lineEdit->setText(key == Qt::Key_Up ? history_.older() : history_.newer());
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}
