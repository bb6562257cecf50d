// SPDX-License-Identifier: MIT
#include "gui/window/mainwindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "frontend/builtins.h"
#include "gui/console/consoleview.h"
#include "gui/help/manual.h"
#include "gui/input/inputline.h"
#include "gui/keypad/keyeffects.h"
#include "gui/session/filemenu.h"
#include "gui/session/session.h"
#include "gui/session/sessionfiles.h"
#include "gui/session/sessionlog.h"
#include "gui/window/panels.h"
#include "gui/window/previewlabel.h"
#include "gui/window/troublenote.h"
#include "gui/window/welcome.h"
#include "ui_edit.h"
#include "ui_mainwindow.h"


MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      ui(std::make_unique<Ui::MainWindow>()),
      edit(std::make_unique<Ui::Edit>()),
      session_(new Session(this)),
      files_(new SessionFiles(*session_, this)),
      troubles_(new TroubleNote(this)),
      panels_(new Panels(*this, *session_, layout_)) {
  // exit and quit end the event loop once the current evaluation is shown.
  connect(session_, &Session::quitRequested, this, [] { QCoreApplication::quit(); });

  // The widgets and layouts made here belong to their Qt parents.
  auto* keypad = new Keypad(this);
  connect(keypad, &Keypad::buttonPressed, this, &MainWindow::keypadButtonPressed);

  auto* editWidget = new QWidget;
  edit->setupUi(editWidget);
  console()->setTranscript(&session_->transcript());
  connect(edit->pushButton, &QPushButton::clicked, this, &MainWindow::evaluate);
  connect(input(), &QLineEdit::returnPressed, this, &MainWindow::evaluate);
  connect(input(), &InputLine::inputChanged, this,
          [this](const QString& typed) { preview_->showPreview(session_->preview(typed)); });
  input()->setNameSource(
      [this](const QString& chain, const QString& prefix) { return session_->completions(chain, prefix); });
  input()->setNameDescriber([this](const QString& chain, const QString& name) { return session_->describe(chain, name); });
  console()->setKeyboardTarget(input());
  connect(console(), &ConsoleView::insertRequested, this, &MainWindow::insertIntoInput);

  // What the input would give, shown under it while it is typed.
  preview_ = new PreviewLabel(editWidget);
  edit->verticalLayout->addWidget(preview_);
  edit->verticalLayout->insertWidget(0, files_->continueBar());

  // Everything that shows the session follows it.
  connect(session_, &Session::changed, console(), &ConsoleView::grew);
  connect(session_, &Session::changed, panels_, &Panels::refresh);
  connect(session_, &Session::restarted, this, [this] {
    console()->setTranscript(&session_->transcript());
    panels_->startAfresh();
  });
  connect(session_, &Session::plotLoaded, panels_, &Panels::plotLoaded);
  connect(panels_, &Panels::insertRequested, this, &MainWindow::insertIntoInput);
  connect(panels_, &Panels::inputWanted, this, [this] { input()->setFocus(Qt::OtherFocusReason); });

  // What the window cannot keep, said once.
  using Trouble = TroubleNote::Trouble;
  connect(input(), &InputLine::historySaved, troubles_, [this](bool saved) {
    troubles_->follow(Trouble::History, !saved,
                      tr("Inputs are not saved to the history (is the disk full?); this window keeps them."));
  });
  connect(files_, &SessionFiles::logKept, troubles_, [this](bool kept) {
    troubles_->follow(Trouble::Log, !kept,
                      tr("The session log waits for room on the disk; it catches up once there is some."));
  });
  connect(files_, &SessionFiles::finished, input(), [this] { input()->setFocus(Qt::OtherFocusReason); });

  // Connects actionAbout's triggered() to on_actionAbout_triggered() by name.
  ui->setupUi(this);

  auto* central = new QWidget;
  auto* centralLayout = new QVBoxLayout;
  centralLayout->addWidget(editWidget);
  centralLayout->addWidget(keypad);
  central->setLayout(centralLayout);
  setCentralWidget(central);

  createMenus();
  setAcceptDrops(true);
  nameForScreenReaders();

  input()->setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() {
  // Ended by exit or quit, the window is still shown here.
  if (isVisible()) layout_.save(panels_->shown());
  panels_->closing();
}

// What a screen reader says for the window's parts; the visible texts stay
// as they are.
void MainWindow::nameForScreenReaders() {
  input()->setAccessibleName(tr("Expression"));
  input()->setAccessibleDescription(tr("Type an expression and press Enter to evaluate it"));
  edit->pushButton->setAccessibleDescription(tr("Evaluates the expression"));
  console()->setAccessibleName(tr("Results"));
  console()->setAccessibleDescription(tr("Each expression evaluated, and its result or error"));
}

// The Edit and View menus, before the form's Help menu.
void MainWindow::createMenus() {
  auto* editMenu = new QMenu(tr("&Edit"), this);
  editMenu->setObjectName(QStringLiteral("menuEdit"));
  QAction* copyResult = editMenu->addAction(tr("&Copy Result"), console(), &ConsoleView::copyNewestResult);
  copyResult->setObjectName(QStringLiteral("actionCopyResult"));
  copyResult->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  QAction* insertResult = editMenu->addAction(tr("&Insert Result into Input"), this, &MainWindow::insertNewestResult);
  insertResult->setObjectName(QStringLiteral("actionInsertResult"));
  QAction* clearInput = editMenu->addAction(tr("C&lear Input"), this, &MainWindow::escape);
  clearInput->setObjectName(QStringLiteral("actionClearInput"));
  clearInput->setShortcut(QKeySequence(Qt::Key_Escape));
  editMenu->addSeparator();
  // The input line takes its own Ctrl+V; this serves the menu, and the
  // shortcut while the console has the focus.
  QAction* paste = editMenu->addAction(tr("&Paste"), this,
                                       [this] { insertIntoInput(QApplication::clipboard()->text()); });
  paste->setObjectName(QStringLiteral("actionPaste"));
  paste->setShortcut(QKeySequence::Paste);

  auto* viewMenu = new QMenu(tr("&View"), this);
  viewMenu->setObjectName(QStringLiteral("menuView"));
  panels_->addActions(viewMenu);
  viewMenu->addSeparator();
  QAction* nextPane = viewMenu->addAction(tr("&Next Pane"), this, [this] { panes_.move(1); });
  nextPane->setObjectName(QStringLiteral("actionNextPane"));
  nextPane->setShortcut(QKeySequence(Qt::Key_F6));
  QAction* previousPane = viewMenu->addAction(tr("P&revious Pane"), this, [this] { panes_.move(-1); });
  previousPane->setObjectName(QStringLiteral("actionPreviousPane"));
  previousPane->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));

  QMenu* fileMenu = (new FileMenu(*files_, this))->create();
  fileMenu->addSeparator();
  // Closed as a click on the window's close button closes it.
  QAction* quit = fileMenu->addAction(tr("&Quit"), this, &QWidget::close);
  quit->setObjectName(QStringLiteral("actionQuit"));
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit->setMenuRole(QAction::QuitRole);
  // The manual first in the Help menu, before About.
  auto* manual = new QAction(tr("&Manual"), this);
  manual->setObjectName(QStringLiteral("actionManual"));
  manual->setShortcut(QKeySequence::HelpContents);
  connect(manual, &QAction::triggered, this, &MainWindow::showManual);
  ui->menuHelp->insertAction(ui->actionAbout, manual);

  menuBar()->insertMenu(ui->menuHelp->menuAction(), fileMenu);
  menuBar()->insertMenu(ui->menuHelp->menuAction(), editMenu);
  menuBar()->insertMenu(ui->menuHelp->menuAction(), viewMenu);
  createKeyboard({fileMenu, editMenu, viewMenu, ui->menuHelp});
}

// Every command from the keyboard, wherever the keyboard is: the panes in
// turn, and in a floating panel the menus' shortcuts and their Alt letters
// as in the window.
void MainWindow::createKeyboard(const QList<QMenu*>& menus) {
  panes_.add(input(), [this] { return input(); });
  panes_.add(console(), [this] { return console(); });
  panes_.add(panels_->variablesDock(), [this] { return panels_->variablesFocus(); });
  panes_.add(panels_->plotDock(), [this] { return panels_->plotFocus(); });

  // The Help menu's title has no letter of its own: Alt+H opens it all the
  // same.
  const auto openMenu = [this](QMenu* menu) {
    activateWindow();
    menuBar()->setActiveAction(menu->menuAction());
  };
  auto* help = new QAction(this);
  help->setShortcut(QKeySequence(Qt::ALT | Qt::Key_H));
  connect(help, &QAction::triggered, this, [openMenu, this] { openMenu(ui->menuHelp); });
  addAction(help);

  QList<QAction*> commands;
  for (const QMenu* menu : menus) {
    for (QAction* action : menu->actions()) {
      if (!action->shortcut().isEmpty()) commands << action;
    }
  }
  for (QDockWidget* dock : {panels_->variablesDock(), panels_->plotDock()}) {
    // The same actions: one shortcut each, whichever window has the keyboard.
    dock->addActions(commands);
    // A floating panel is a window of its own, without the menu bar.
    QList<QAction*> menuKeys;
    for (QMenu* menu : menus) {
      const QChar letter = menu == ui->menuHelp ? QLatin1Char('H') : menu->title().at(menu->title().indexOf(QLatin1Char('&')) + 1);
      auto* key = new QAction(dock);
      key->setShortcut(QKeySequence(QStringLiteral("Alt+") + letter.toUpper()));
      connect(key, &QAction::triggered, this, [openMenu, menu] { openMenu(menu); });
      menuKeys << key;
    }
    dock->addActions(menuKeys);
    const auto follow = [menuKeys](bool floating) {
      for (QAction* key : menuKeys) key->setEnabled(floating);
    };
    follow(dock->isFloating());
    connect(dock, &QDockWidget::topLevelChanged, this, follow);
  }
}

void MainWindow::escape() {
  if (panels_->holdFocus()) {
    PaneFocus::focus(input());
  } else if (input()->completionPopup()->isVisible()) {
    input()->completionPopup()->hide();
  } else {
    input()->clear();
  }
}

InputLine* MainWindow::input() const { return edit->lineEdit; }

ConsoleView* MainWindow::console() const { return edit->textEdit; }

QSize MainWindow::firstStartSize() const {
  constexpr int consoleLines = 16;
  constexpr int consoleColumns = 44;
  const QFontMetrics lines(console()->font());
  const QSize least = minimumSizeHint();
  // What the console needs beyond the least it takes.
  const int extraHeight = std::max(0, consoleLines * lines.lineSpacing() - console()->minimumSizeHint().height());
  const int width = std::max(least.width(), consoleColumns * lines.averageCharWidth());
  return {width, least.height() + extraHeight};
}

void MainWindow::on_actionAbout_triggered() {
  // The dialog is not modal to the window, so its menu still works while it
  // runs; a second one would nest another event loop inside the first.
  if (aboutOpen_) return;
  aboutOpen_ = true;
  // On the first start the dialog comes before the window, whose icon is
  // set once the event loop runs; the dialog should carry it too.
  static const QString icon = QStringLiteral(":/icons/brantel-calc.png");
  if (QApplication::windowIcon().isNull() && QFile::exists(icon)) QApplication::setWindowIcon(QIcon(icon));
  Welcome welcome;
  welcome.setVisible(true);
  welcome.exec();
  aboutOpen_ = false;
  // Typing goes on in the input line once the dialog is closed.
  activateWindow();
  input()->setFocus(Qt::OtherFocusReason);
}

void MainWindow::restoreLayout(const QString& folder) {
  const WindowLayout::Panels shown = layout_.restore(folder);
  if (!layout_.geometryRestored()) resize(firstStartSize());
  panels_->showAsLeft(shown);
  // This window's own log starts later: a log in use is another window's.
  if (SessionLog::anotherWindowIn(folder)) layout_.offsetFromAnother();
  layout_.fitOntoScreen();
}

void MainWindow::setDataFolder(const QString& folder) {
  if (!layout_.restored()) restoreLayout(folder);
  input()->history().attachFile(folder + QStringLiteral("/history"));
  files_->keepIn(folder, layout_.stateFile());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  layout_.save(panels_->shown());
  QMainWindow::closeEvent(event);
}

// Inserts at the input line's cursor, within its limit, and gives it the
// keyboard: for what the console, the Variables panel and the menus offer.
void MainWindow::insertIntoInput(const QString& text) {
  input()->insertChecked(text);
  // From a floating panel too: the window comes forward.
  PaneFocus::focus(input());
}

void MainWindow::showManual() {
  if (!manual_) manual_ = std::make_unique<Manual>();
  const QString word = input()->wordAtCursor();
  manual_->showAt(frontend::builtIn(word.toStdString()) != nullptr ? word : QString());
}

void MainWindow::insertNewestResult() {
  if (const frontend::Entry* newest = session_->transcript().newestResult()) {
    insertIntoInput(QString::fromStdString(newest->output));
  } else {
    input()->setFocus(Qt::OtherFocusReason);
  }
}

void MainWindow::applyOrientation(unsigned choice) {
  switch (choice) {
    case 0: orientation_ = Orientation::Portrait; break;
    case 1: orientation_ = Orientation::Landscape; break;
    default: orientation_ = Orientation::Automatic; break;
  }
}

void MainWindow::evaluate() {
  // While a file replays, the line keeps what was typed.
  if (!session_->core().idle()) return;
  // Taken before the run, so the input is gone whatever the outcome; the
  // history keeps it.
  session_->evaluate(input()->take());
  // After a click on OK the keyboard belongs to the input line again.
  input()->setFocus(Qt::OtherFocusReason);
}

void MainWindow::keypadButtonPressed(Keypad::Button button) {
  const KeyEffect* effect = keyEffectOf(button);
  if (effect == nullptr) return;
  switch (effect->kind) {
    case KeyEffect::Insert:
      if (input()->insertChecked(QString::fromLatin1(effect->text)) && effect->cursorBack > 0) {
        input()->cursorBackward(false, effect->cursorBack);
      }
      break;
    case KeyEffect::Backspace: input()->backspace(); break;
    case KeyEffect::Clear: input()->clear(); break;
  }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (files_->accepts(event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (!files_->accepts(event->mimeData())) return;
  event->acceptProposedAction();
  // Typing goes on here once the files have run.
  activateWindow();
  files_->openDropped(event->mimeData());
}
