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
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "frontend/builtins.h"
#include "gui/console/consoleview.h"
#include "gui/help/manual.h"
#include "gui/input/inputline.h"
#include "gui/keypad/keyeffects.h"
#include "gui/plot/plotpanel.h"
#include "gui/session/session.h"
#include "gui/session/sessionfiles.h"
#include "gui/session/sessionlog.h"
#include "gui/variables/variables.h"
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
      troubles_(new TroubleNote(this)) {
  // exit and quit end the event loop once the current evaluation is shown.
  connect(session_, &Session::quitRequested, this, [] { QCoreApplication::quit(); });

  // The widgets and layouts made here belong to their Qt parents.
  auto* keypad = new Keypad(this);
  connect(keypad, &Keypad::buttonPressed, this, &MainWindow::keypadButtonPressed);

  auto* editWidget = new QWidget;
  edit->setupUi(editWidget);
  input_ = edit->lineEdit;
  console_ = edit->textEdit;
  console_->setTranscript(&session_->transcript());
  connect(edit->pushButton, &QPushButton::clicked, this, &MainWindow::evaluate);
  connect(input_, &QLineEdit::returnPressed, this, &MainWindow::evaluate);
  connect(input_, &InputLine::inputChanged, this,
          [this](const QString& typed) { preview_->showPreview(session_->preview(typed)); });
  input_->setNameSource(
      [this](const QString& chain, const QString& prefix) { return session_->completions(chain, prefix); });
  input_->setNameDescriber([this](const QString& chain, const QString& name) { return session_->describe(chain, name); });
  console_->setKeyboardTarget(input_);
  connect(console_, &ConsoleView::insertRequested, this, &MainWindow::insertIntoInput);

  // What the input would give, shown under it while it is typed.
  preview_ = new PreviewLabel(editWidget);
  edit->verticalLayout->addWidget(preview_);
  edit->verticalLayout->insertWidget(0, files_->continueBar());

  // Everything that shows the session follows it.
  connect(session_, &Session::changed, console_, &ConsoleView::grew);
  connect(session_, &Session::changed, this, &MainWindow::refreshPanels);
  connect(session_, &Session::restarted, this, &MainWindow::startAfresh);
  connect(session_, &Session::plotLoaded, this, [this] {
    if (plot_ != nullptr) plot_->setPlot(session_->plot().value_or(frontend::sessionfile::Plot{}));
  });

  // What the window cannot keep, said once.
  using Trouble = TroubleNote::Trouble;
  connect(input_, &InputLine::historySaved, troubles_, [this](bool saved) {
    troubles_->follow(Trouble::History, !saved,
                      tr("Inputs are not saved to the history (is the disk full?); this window keeps them."));
  });
  connect(files_, &SessionFiles::logKept, troubles_, [this](bool kept) {
    troubles_->follow(Trouble::Log, !kept,
                      tr("The session log waits for room on the disk; it catches up once there is some."));
  });
  connect(files_, &SessionFiles::finished, input_, [this] { input_->setFocus(Qt::OtherFocusReason); });

  // Connects actionAbout's triggered() to on_actionAbout_triggered() by name.
  ui->setupUi(this);

  auto* central = new QWidget;
  auto* centralLayout = new QVBoxLayout;
  centralLayout->addWidget(editWidget);
  centralLayout->addWidget(keypad);
  central->setLayout(centralLayout);
  setCentralWidget(central);

  createDocks();
  createMenus();
  setAcceptDrops(true);
  nameForScreenReaders();

  input_->setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() {
  // Ended by exit or quit, the window is still shown here.
  if (isVisible()) layout_.save(panelsShown());
  // The docks hide while the base class closes the window, and nothing
  // here may hear of it by then. The session, a child made first, goes
  // before the panels that show it: the tree lets go of it now.
  variablesDock_->disconnect();
  plotDock_->disconnect();
  if (variables_ != nullptr) variables_->refresh(false);
}

// What a screen reader says for the window's parts; the visible texts stay
// as they are.
void MainWindow::nameForScreenReaders() {
  input_->setAccessibleName(tr("Expression"));
  input_->setAccessibleDescription(tr("Type an expression and press Enter to evaluate it"));
  edit->pushButton->setAccessibleDescription(tr("Evaluates the expression"));
  console_->setAccessibleName(tr("Results"));
  console_->setAccessibleDescription(tr("Each expression evaluated, and its result or error"));
  variablesDock_->setAccessibleName(tr("Variables"));
}

// The Edit and View menus, before the form's Help menu.
void MainWindow::createMenus() {
  auto* editMenu = new QMenu(tr("&Edit"), this);
  editMenu->setObjectName(QStringLiteral("menuEdit"));
  QAction* copyResult = editMenu->addAction(tr("&Copy Result"), console_, &ConsoleView::copyNewestResult);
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
  variablesAction_ = viewMenu->addAction(tr("&Variables"));
  variablesAction_->setObjectName(QStringLiteral("actionVariables"));
  variablesAction_->setCheckable(true);
  variablesAction_->setShortcut(QKeySequence(Qt::Key_F9));
  connect(variablesAction_, &QAction::toggled, this, &MainWindow::showVariables);
  plotAction_ = viewMenu->addAction(tr("&Plot"));
  plotAction_->setObjectName(QStringLiteral("actionPlot"));
  plotAction_->setCheckable(true);
  plotAction_->setShortcut(QKeySequence(Qt::Key_F8));
  connect(plotAction_, &QAction::toggled, this, [this](bool shown) { showPlot(shown); });
  viewMenu->addSeparator();
  QAction* nextPane = viewMenu->addAction(tr("&Next Pane"), this, [this] { panes_.move(1); });
  nextPane->setObjectName(QStringLiteral("actionNextPane"));
  nextPane->setShortcut(QKeySequence(Qt::Key_F6));
  QAction* previousPane = viewMenu->addAction(tr("P&revious Pane"), this, [this] { panes_.move(-1); });
  previousPane->setObjectName(QStringLiteral("actionPreviousPane"));
  previousPane->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
  // Closed with its own button, the panel unchecks the menu item; hidden
  // with the window as it closes, it stays as the user left it.
  connect(variablesDock_, &QDockWidget::visibilityChanged, variablesAction_, [this](bool) {
    if (isVisible()) variablesAction_->setChecked(!variablesDock_->isHidden());
  });
  connect(plotDock_, &QDockWidget::visibilityChanged, plotAction_, [this](bool) {
    if (isVisible()) plotAction_->setChecked(!plotDock_->isHidden());
  });

  QMenu* fileMenu = files_->createMenu();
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
  panes_.add(input_, [this] { return input_; });
  panes_.add(console_, [this] { return console_; });
  panes_.add(variablesDock_, [this]() -> QWidget* { return variables_ != nullptr ? variables_->focusTarget() : nullptr; });
  panes_.add(plotDock_, [this]() -> QWidget* { return plot_ != nullptr ? plot_->focusTarget() : nullptr; });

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
  for (QDockWidget* dock : {variablesDock_, plotDock_}) {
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
  if (PaneFocus::holdsFocus(variablesDock_) || PaneFocus::holdsFocus(plotDock_)) {
    PaneFocus::focus(input_);
  } else if (input_->completionPopup()->isVisible()) {
    input_->completionPopup()->hide();
  } else {
    input_->clear();
  }
}

// The Variables and Plot panels: hidden at first, F9 and F8 show and hide
// them. Their contents are made when first shown, so that start-up does
// not wait for them.
void MainWindow::createDocks() {
  variablesDock_ = new QDockWidget(tr("Variables"), this);
  variablesDock_->setObjectName(QStringLiteral("inspector"));
  plotDock_ = new QDockWidget(tr("Plot"), this);
  plotDock_->setObjectName(QStringLiteral("plot"));
  plotDock_->setAccessibleName(tr("Plot"));
  for (QDockWidget* dock : {variablesDock_, plotDock_}) {
    addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->hide();
    connect(dock, &QDockWidget::visibilityChanged, this, [this](bool) { refreshPanels(); });
  }
}

// The panels read the session while they are shown; a panel's first
// showing makes it, and a hidden Variables panel forgets the session.
void MainWindow::refreshPanels() {
  const bool variablesShown = !variablesDock_->isHidden();
  if (variables_ == nullptr && variablesShown) {
    variables_ = new VariablesPanel(session_->interpreter(), session_->builtIns());
    connect(variables_, &VariablesPanel::insertRequested, this, &MainWindow::insertIntoInput);
    variablesDock_->setWidget(variables_);
  }
  if (variables_ != nullptr) variables_->refresh(variablesShown);
  if (plotDock_->isHidden()) return;
  if (plot_ == nullptr) {
    makePlotPanel();
  } else {
    plot_->refresh();
  }
}

// The Plot panel shows the session's plot, and the session keeps what the
// user makes of it.
void MainWindow::makePlotPanel() {
  auto* panel = new PlotPanel(session_->interpreter());
  plot_ = panel;
  if (session_->plot()) panel->setPlot(*session_->plot());
  connect(panel, &PlotPanel::plotEdited, session_, [this, panel] { session_->setPlot(panel->plot()); });
  plotDock_->setWidget(panel);
}

void MainWindow::startAfresh() {
  console_->setTranscript(&session_->transcript());
  // The panels showed the engine that is going: they are made again for
  // the new one when the session has changed.
  delete variables_;
  variables_ = nullptr;
  delete plot_;
  plot_ = nullptr;
}

QSize MainWindow::firstStartSize() const {
  constexpr int consoleLines = 16;
  constexpr int consoleColumns = 44;
  const QFontMetrics console(console_->font());
  const QSize least = minimumSizeHint();
  // What the console needs beyond the least it takes.
  const int extraHeight = std::max(0, consoleLines * console.lineSpacing() - console_->minimumSizeHint().height());
  const int width = std::max(least.width(), consoleColumns * console.averageCharWidth());
  return {width, least.height() + extraHeight};
}

WindowLayout::Panels MainWindow::panelsShown() const {
  return {!variablesDock_->isHidden(), !plotDock_->isHidden()};
}

// Shows the Variables panel beside the console where the window has room
// for both.
void MainWindow::showVariables(bool shown) {
  // Recorded at once, so that a crash keeps the user's choice. (Closing the
  // window hides the panel too, but not through here.)
  layout_.recordShown(WindowLayout::Panel::Variables, shown);
  layout_.showDock(variablesDock_, shown, fontMetrics().averageCharWidth() * 32);
}

// Opening the Plot panel puts the keyboard in its first expression.
void MainWindow::showPlot(bool shown, bool focus) {
  layout_.recordShown(WindowLayout::Panel::Plot, shown);
  layout_.showDock(plotDock_, shown, fontMetrics().averageCharWidth() * 60);
  if (!shown) {
    input_->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (plot_ == nullptr) makePlotPanel();
  plot_->replot();
  if (!focus || plot_->expressionField() == nullptr) return;
  plotDock_->activateWindow();
  plot_->expressionField()->setFocus(Qt::OtherFocusReason);
  plot_->expressionField()->selectAll();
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
  input_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::restoreLayout(const QString& folder) {
  const WindowLayout::Panels shown = layout_.restore(folder);
  if (!layout_.geometryRestored()) resize(firstStartSize());
  if (shown.variables == variablesDock_->isHidden()) showVariables(shown.variables);
  if (shown.plot == plotDock_->isHidden()) showPlot(shown.plot, false);
  // The menu says what is shown, the layout's panels too.
  for (const auto& [action, dock] : {std::pair{variablesAction_, variablesDock_}, std::pair{plotAction_, plotDock_}}) {
    const QSignalBlocker blocker(action);
    action->setChecked(!dock->isHidden());
  }
  // This window's own log starts later: a log in use is another window's.
  if (SessionLog::anotherWindowIn(folder)) layout_.offsetFromAnother();
  layout_.fitOntoScreen();
}

void MainWindow::setDataFolder(const QString& folder) {
  if (!layout_.restored()) restoreLayout(folder);
  input_->history().attachFile(folder + QStringLiteral("/history"));
  files_->keepIn(folder, layout_.stateFile());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  layout_.save(panelsShown());
  QMainWindow::closeEvent(event);
}

// Inserts at the input line's cursor, within its limit, and gives it the
// keyboard: for what the console, the Variables panel and the menus offer.
void MainWindow::insertIntoInput(const QString& text) {
  input_->insertChecked(text);
  // From a floating panel too: the window comes forward.
  PaneFocus::focus(input_);
}

void MainWindow::showManual() {
  if (!manual_) manual_ = std::make_unique<Manual>();
  const QString word = input_->wordAtCursor();
  manual_->showAt(frontend::builtIn(word.toStdString()) != nullptr ? word : QString());
}

void MainWindow::insertNewestResult() {
  if (const frontend::Entry* newest = session_->transcript().newestResult()) {
    insertIntoInput(QString::fromStdString(newest->output));
  } else {
    input_->setFocus(Qt::OtherFocusReason);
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
  session_->evaluate(input_->take());
  // After a click on OK the keyboard belongs to the input line again.
  input_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::keypadButtonPressed(Keypad::Button button) {
  const KeyEffect* effect = keyEffectOf(button);
  if (effect == nullptr) return;
  switch (effect->kind) {
    case KeyEffect::Insert:
      if (input_->insertChecked(QString::fromLatin1(effect->text)) && effect->cursorBack > 0) {
        input_->cursorBackward(false, effect->cursorBack);
      }
      break;
    case KeyEffect::Backspace: input_->backspace(); break;
    case KeyEffect::Clear: input_->clear(); break;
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
