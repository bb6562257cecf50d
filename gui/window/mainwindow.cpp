// SPDX-License-Identifier: MIT
#include "gui/window/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "frontend/completion.h"
#include "gui/console/consoleview.h"
#include "gui/enginetext.h"
#include "gui/input/inputline.h"
#include "gui/keypad/keyeffects.h"
#include "gui/plot/plotpanel.h"
#include "gui/variables/variables.h"
#include "gui/window/previewlabel.h"
#include "gui/window/welcome.h"
#include "gui/window/windowlayout.h"
#include "script/interpreter/interpreter.h"
#include "ui_edit.h"
#include "ui_mainwindow.h"

namespace {

const QString geometryKey = QStringLiteral("window/geometry");
const QString stateKey = QStringLiteral("window/state");
const QString variablesShownKey = QStringLiteral("inspector/visible");

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      interpreter(std::make_unique<script::Interpreter>()),
      ui(std::make_unique<Ui::MainWindow>()),
      edit(std::make_unique<Ui::Edit>()) {
  // exit and quit end the event loop once the current evaluation is shown.
  interpreter->setQuitHandler([this] {
    if (replaying_) {
      quitWhileReplaying_ = true;
      return;
    }
    quitting_ = true;
    QCoreApplication::quit();
  });

  // The widgets and layouts made here belong to their Qt parents.
  auto* keypad = new Keypad(this);
  connect(keypad, &Keypad::buttonPressed, this, &MainWindow::keypadButtonPressed);

  auto* editWidget = new QWidget;
  edit->setupUi(editWidget);
  input_ = edit->lineEdit;
  console_ = edit->textEdit;
  console_->setTranscript(&transcript_);
  connect(edit->pushButton, &QPushButton::clicked, this, &MainWindow::evaluate);
  connect(input_, &QLineEdit::returnPressed, this, &MainWindow::evaluate);
  connect(input_, &InputLine::inputChanged, this, &MainWindow::updatePreview);
  connect(input_, &InputLine::historySaved, this, [this](bool saved) {
    if (saved) {
      troubleOver(Trouble::History);
    } else {
      sayOnce(Trouble::History, tr("Inputs are not saved to the history (is the disk full?); this window keeps them."));
    }
  });
  input_->setNameSource([this](const QString& chain, const QString& prefix) { return namesFor(chain, prefix); });
  console_->setKeyboardTarget(input_);
  connect(console_, &ConsoleView::insertRequested, this, &MainWindow::insertIntoInput);

  // What the input would give, shown under it while it is typed.
  preview_ = new PreviewLabel(editWidget);
  edit->verticalLayout->addWidget(preview_);

  // Connects actionAbout's triggered() to on_actionAbout_triggered() by name.
  ui->setupUi(this);

  auto* central = new QWidget;
  auto* centralLayout = new QVBoxLayout;
  centralLayout->addWidget(editWidget);
  centralLayout->addWidget(keypad);
  central->setLayout(centralLayout);
  setCentralWidget(central);

  createVariablesDock();
  createMenus();
  createContinueBar();
  setAcceptDrops(true);
  nameForScreenReaders();

  input_->setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() {
  // Ended by exit or quit, the window is still shown here.
  if (isVisible()) saveLayout();
  // The Variables tree reads the session's values, and the interpreter goes
  // before the window's widgets do: the tree lets go of them first. The
  // dock hides while the base class closes the window, and nothing here
  // may hear of it by then.
  variablesDock_->disconnect();
  if (plotDock_ != nullptr) plotDock_->disconnect();
  if (variables_ != nullptr) variables_->model()->clear();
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
  QAction* clearInput = editMenu->addAction(tr("C&lear Input"), input_, &QLineEdit::clear);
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
  QAction* variables = viewMenu->addAction(tr("&Variables"));
  variables->setObjectName(QStringLiteral("actionVariables"));
  variables->setCheckable(true);
  variables->setShortcut(QKeySequence(Qt::Key_F9));
  connect(variables, &QAction::toggled, this, &MainWindow::showVariables);
  plotAction_ = viewMenu->addAction(tr("&Plot"));
  plotAction_->setObjectName(QStringLiteral("actionPlot"));
  plotAction_->setCheckable(true);
  plotAction_->setShortcut(QKeySequence(Qt::Key_F8));
  connect(plotAction_, &QAction::toggled, this, &MainWindow::showPlot);
  // Closed with its own button, the panel unchecks the menu item.
  connect(variablesDock_, &QDockWidget::visibilityChanged, variables,
          [this, variables](bool) { variables->setChecked(!variablesDock_->isHidden()); });

  menuBar()->insertMenu(ui->menuHelp->menuAction(), createFileMenu());
  menuBar()->insertMenu(ui->menuHelp->menuAction(), editMenu);
  menuBar()->insertMenu(ui->menuHelp->menuAction(), viewMenu);
}

// The Variables panel: hidden at first, F9 shows and hides it. Its
// contents are made when it is first shown, so that start-up does not wait
// for them.
void MainWindow::createVariablesDock() {
  interpreter->globalScope().forEachBinding(
      [this](std::string_view name, const script::Value&) { builtIns_.emplace_back(name); });
  variablesDock_ = new QDockWidget(tr("Variables"), this);
  variablesDock_->setObjectName(QStringLiteral("inspector"));
  addDockWidget(Qt::RightDockWidgetArea, variablesDock_);
  variablesDock_->hide();
  connect(variablesDock_, &QDockWidget::visibilityChanged, this, [this](bool) { refreshVariables(); });
}

// Reads the session into the panel while it is shown; its first showing
// makes it.
void MainWindow::refreshVariables() {
  const bool shown = !variablesDock_->isHidden();
  if (variables_ == nullptr) {
    if (!shown) return;
    variables_ = new VariablesPanel(*interpreter, builtIns_);
    connect(variables_, &VariablesPanel::insertRequested, this, &MainWindow::insertIntoInput);
    variablesDock_->setWidget(variables_);
  }
  variables_->refresh(shown);
}

// Shows the Variables panel beside the console where the window has room
// for both.
void MainWindow::showVariables(bool shown) {
  // Recorded at once, so that a crash keeps the user's choice. (Closing the
  // window hides the panel too, but not through here.)
  if (!stateFile_.isEmpty()) QSettings(stateFile_, QSettings::IniFormat).setValue(variablesShownKey, shown);
  showDock(variablesDock_, shown, fontMetrics().averageCharWidth() * 32);
}

// Shows a panel beside the console, `usefulWidth` wide, where the window
// has room for both; in a narrow window it floats beside the window
// instead, since docking it would widen the window behind the user's back.
void MainWindow::showDock(QDockWidget* dock, bool shown, int usefulWidth) {
  if (!shown || !dock->isHidden()) {
    dock->setVisible(shown);
    return;
  }
  const int needed = centralWidget()->minimumSizeHint().width() + usefulWidth + style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent);
  if (!dock->isFloating() && width() < needed) {
    dock->setFloating(true);
    // Beside the window, on the side where the screen has more room.
    const QScreen* screen = this->screen();
    const QRect place = windowlayout::floatingBeside(frameGeometry(), geometry(), usefulWidth,
                                                     screen != nullptr ? screen->availableGeometry() : QRect());
    dock->setGeometry(place);
  }
  dock->show();
  if (!dock->isFloating()) resizeDocks({dock}, {usefulWidth}, Qt::Horizontal);
}

// The Plot panel, made when first shown; opening it puts the keyboard in
// its first expression.
void MainWindow::showPlot(bool shown) {
  if (plotDock_ == nullptr) {
    if (!shown) return;
    plotDock_ = new QDockWidget(tr("Plot"), this);
    plotDock_->setObjectName(QStringLiteral("plot"));
    plotDock_->setAccessibleName(tr("Plot"));
    plot_ = new PlotPanel(*interpreter);
    plotDock_->setWidget(plot_);
    addDockWidget(Qt::RightDockWidgetArea, plotDock_);
    plotDock_->hide();
    connect(plotDock_, &QDockWidget::visibilityChanged, plotAction_,
            [this](bool) { plotAction_->setChecked(!plotDock_->isHidden()); });
  }
  showDock(plotDock_, shown, fontMetrics().averageCharWidth() * 60);
  if (!shown) {
    input_->setFocus(Qt::OtherFocusReason);
    return;
  }
  plot_->replot();
  plotDock_->activateWindow();
  plot_->expressionField()->setFocus(Qt::OtherFocusReason);
  plot_->expressionField()->selectAll();
}

void MainWindow::refreshPlot() {
  if (plot_ != nullptr && !plotDock_->isHidden()) plot_->refresh();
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
  stateFile_ = folder + QStringLiteral("/window.ini");
  const QSettings state(stateFile_, QSettings::IniFormat);
  restoreGeometry(state.value(geometryKey).toByteArray());
  // The panel where it was, docked or floating; the choice recorded when it
  // was last shown or hidden wins over a layout saved before.
  restoreState(state.value(stateKey).toByteArray());
  const bool shown = state.value(variablesShownKey, false).toBool();
  if (shown == variablesDock_->isHidden()) showVariables(shown);

  // Left on a screen that is gone, or larger than the screen there is now:
  // fitted onto the screen, centred when it was off it.
  const QScreen* screen = QGuiApplication::screenAt(geometry().center());
  const bool offScreen = screen == nullptr;
  if (offScreen) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect available = screen->availableGeometry();
  const QSize size = geometry().size().boundedTo(available.size());
  if (size != geometry().size()) resize(size);
  const QPoint place = windowlayout::placedOnto(frameGeometry(), available, offScreen);
  if (place != frameGeometry().topLeft()) move(place);
}

void MainWindow::setDataFolder(const QString& folder) {
  if (stateFile_.isEmpty()) restoreLayout(folder);
  input_->history().attachFile(folder + QStringLiteral("/history"));
  keepSession(folder);
}

void MainWindow::saveLayout() const {
  if (stateFile_.isEmpty()) return;
  QSettings state(stateFile_, QSettings::IniFormat);
  state.setValue(geometryKey, saveGeometry());
  state.setValue(stateKey, saveState());
  state.setValue(variablesShownKey, !variablesDock_->isHidden());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  saveLayout();
  QMainWindow::closeEvent(event);
}

// The names of the session that start with `prefix`: global ones, or the
// members of the value `chain` names.
QStringList MainWindow::namesFor(const QString& chain, const QString& prefix) const {
  QStringList names;
  for (const std::string& name :
       frontend::completionsOf(*interpreter, chain.toLatin1().toStdString(), prefix.toLatin1().toStdString(),
                               InputLine::mostOffered)) {
    names.append(fromEngine(name));
  }
  return names;
}

void MainWindow::updatePreview(const QString& typed) {
  // Very long inputs are not previewed: typing must stay instant.
  constexpr qsizetype longestPreviewed = 10'000;
  std::optional<script::Interpreter::Preview> shown;
  if (!typed.trimmed().isEmpty() && typed.size() <= longestPreviewed) shown = interpreter->preview(sourceOf(typed));
  preview_->showPreview(shown);
}

// Inserts at the input line's cursor, within its limit, and gives it the
// keyboard: for what the console, the Variables panel and the menus offer.
void MainWindow::insertIntoInput(const QString& text) {
  input_->insertChecked(text);
  input_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::insertNewestResult() {
  if (const frontend::Entry* newest = transcript_.newestResult()) {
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
  // Cleared before the run, so the input is gone whatever the outcome; the
  // history keeps it.
  const QString typed = input_->take();
  // Typographic symbols ("×", "÷", "π", ...) become the language's spelling
  // before the text is taken as Latin-1, which would turn them into "?".
  const std::string latin1 = sourceOf(typed);
  const script::Outcome outcome = script::evaluateLine(*interpreter, latin1);
  // The tree points into the session's values: it is read again before
  // anything else can paint it.
  refreshVariables();
  transcript_.add(frontend::entryOf(latin1, outcome));
  console_->grew();
  // An input that ended the session is not kept for continuing it.
  if (!quitting_) logEntriesFrom(transcript_.size() - 1);
  refreshPlot();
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
