// SPDX-License-Identifier: MIT
#include "gui/mainwindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "gui/inspector.h"
#include "gui/welcome.h"
#include "script/interpreter/interpreter.h"
#include "script/scanner/symbols.h"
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
  connect(edit->lineEdit, &QLineEdit::textChanged, this, &MainWindow::inputChanged);
  connect(edit->lineEdit, &QLineEdit::cursorPositionChanged, this, [this](int, int position) {
    if (edit->lineEdit->text().size() <= maxInputLength) acceptedCursor_ = position;
  });
  // The console is read-only and only grows: an undo history of every
  // insertion would cost memory for nothing.
  QTextEdit* console = edit->textEdit;
  console->document()->setUndoRedoEnabled(false);
  console->installEventFilter(this);
  console->viewport()->installEventFilter(this);
  // Like a terminal, the console stays at its end when the window is
  // resized if it was there; otherwise it keeps the reader's place.
  QScrollBar* bar = console->verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { consoleAtEnd_ = value >= bar->maximum(); });
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
    if (consoleAtEnd_) bar->setValue(maximum);
  });
  auto* copyResult = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), this);
  connect(copyResult, &QShortcut::activated, this, &MainWindow::copyNewestResult);

  // What the input would give, shown under it while it is typed.
  preview_ = new QLabel(editWidget);
  preview_->setObjectName(QStringLiteral("preview"));
  preview_->setTextFormat(Qt::PlainText);
  preview_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  preview_->setMinimumHeight(preview_->fontMetrics().height());
  preview_->setFocusPolicy(Qt::NoFocus);
  edit->verticalLayout->addWidget(preview_);

  // Names of the session, and members after "name.", offered while typing.
  completions_ = new QStringListModel(this);
  completer_ = new QCompleter(completions_, this);
  completer_->setWidget(edit->lineEdit);
  completer_->setCaseSensitivity(Qt::CaseSensitive);
  completer_->setModelSorting(QCompleter::CaseSensitivelySortedModel);
  completer_->setCompletionMode(QCompleter::PopupCompletion);
  completer_->setMaxVisibleItems(10);
  // Queued: the completer may write its own choice into the line first.
  connect(completer_, qOverload<const QString&>(&QCompleter::activated), this, &MainWindow::acceptCompletion,
          Qt::QueuedConnection);
  connect(edit->lineEdit, &QLineEdit::textEdited, this, &MainWindow::updateCompletion);
  // Tab or Enter takes the highlighted name, Escape closes the list; checked
  // here before the completer's own handling.
  completer_->popup()->installEventFilter(this);

  // Connects actionAbout's triggered() to on_actionAbout_triggered() by name.
  ui->setupUi(this);

  auto* central = new QWidget;
  auto* centralLayout = new QVBoxLayout;
  centralLayout->addWidget(editWidget);
  centralLayout->addWidget(keypad);
  central->setLayout(centralLayout);
  setCentralWidget(central);

  // The Variables panel: hidden at first, F9 shows and hides it.
  variables_ = new VariablesModel(*interpreter, this);
  inspectorView_ = new QTreeView;
  inspectorView_->setObjectName(QStringLiteral("variables"));
  inspectorView_->setModel(variables_);
  inspectorView_->setUniformRowHeights(true);
  inspectorView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  inspectorView_->setFocusPolicy(Qt::ClickFocus);
  inspectorView_->header()->setStretchLastSection(true);
  inspectorView_->header()->setSectionResizeMode(VariablesModel::NameColumn, QHeaderView::ResizeToContents);
  inspectorView_->header()->setSectionResizeMode(VariablesModel::KindColumn, QHeaderView::ResizeToContents);
  inspectorView_->setMinimumWidth(inspectorView_->fontMetrics().horizontalAdvance(QStringLiteral("x")) * 40);
  connect(inspectorView_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
    const QString chain = variables_->chain(index);
    if (fitsInInput(chain)) edit->lineEdit->insert(chain);
    edit->lineEdit->setFocus(Qt::OtherFocusReason);
  });
  inspectorDock_ = new QDockWidget(tr("Variables"), this);
  inspectorDock_->setObjectName(QStringLiteral("inspector"));
  inspectorDock_->setWidget(inspectorView_);
  addDockWidget(Qt::RightDockWidgetArea, inspectorDock_);
  inspectorDock_->hide();
  QAction* toggle = inspectorDock_->toggleViewAction();
  toggle->setShortcut(QKeySequence(Qt::Key_F9));
  addAction(toggle);
  connect(inspectorDock_, &QDockWidget::visibilityChanged, this, [this](bool) {
    refreshInspector();
    if (!stateFile_.isEmpty()) {
      QSettings(stateFile_, QSettings::IniFormat).setValue(QStringLiteral("inspector/visible"), !inspectorDock_->isHidden());
    }
  });

  edit->lineEdit->setFocus(Qt::OtherFocusReason);
}

// The Variables tree reads the session's values, and the interpreter goes
// before the window's widgets do: the tree lets go of them first.
MainWindow::~MainWindow() {
  inspectorDock_->disconnect(this);
  inspectorView_->setModel(nullptr);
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
  edit->lineEdit->setFocus(Qt::OtherFocusReason);
}

void MainWindow::setDataFolder(const QString& folder) {
  history_.attachFile(folder + QStringLiteral("/history"));
  stateFile_ = folder + QStringLiteral("/window.ini");
  if (QSettings(stateFile_, QSettings::IniFormat).value(QStringLiteral("inspector/visible"), false).toBool()) {
    inspectorDock_->show();
  }
}

// The source an input runs as: typographic symbols in the language's
// spelling, then Latin-1 (which turns anything else outside it into "?").
std::string MainWindow::sourceOf(const QString& typed) const {
  const QByteArray utf8 = typed.toUtf8();
  const std::string spelled = script::rewriteSymbols(std::string_view(utf8.constData(), std::size_t(utf8.size())));
  const QByteArray latin1 = QString::fromUtf8(spelled.data(), qsizetype(spelled.size())).toLatin1();
  return std::string(latin1.constData(), std::size_t(latin1.size()));
}

void MainWindow::updatePreview(const QString& typed) {
  // Very long inputs are not previewed: typing must stay instant.
  constexpr qsizetype longestPreviewed = 10'000;
  std::optional<script::Interpreter::Preview> shown;
  if (!typed.trimmed().isEmpty() && typed.size() <= longestPreviewed) shown = interpreter->preview(sourceOf(typed));
  if (!shown) {
    preview_->clear();
    return;
  }
  QPalette palette = preview_->palette();
  QColor color = shown->failed ? QColor(0xc0, 0x50, 0x50) : edit->textEdit->palette().color(QPalette::Text);
  color.setAlphaF(shown->failed ? 0.85f : 0.55f);
  palette.setColor(QPalette::WindowText, color);
  preview_->setPalette(palette);
  const QString text = QString::fromLatin1(shown->text.data(), qsizetype(shown->text.size()));
  preview_->setText(preview_->fontMetrics().elidedText(QStringLiteral("= ") + text, Qt::ElideRight,
                                                       std::max(preview_->width(), 40)));
  preview_->setToolTip(text);
}

// Offers the names that complete the word before the cursor: members of the
// value a chain names after "chain.", global names otherwise; nothing inside
// a number.
void MainWindow::updateCompletion() {
  const QLineEdit* line = edit->lineEdit;
  const QString text = line->text();
  const qsizetype cursor = line->cursorPosition();
  const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
  qsizetype start = cursor;
  while (start > 0 && isWordChar(text.at(start - 1)) && text.at(start - 1).unicode() < 128) --start;
  const QString prefix = text.mid(start, cursor - start);
  QStringList offers;
  const bool afterDot = start > 0 && text.at(start - 1) == QLatin1Char('.');
  const bool inNumber = (!prefix.isEmpty() && prefix.at(0).isDigit()) ||
                        (afterDot && start > 1 && text.at(start - 2).isDigit());
  if (!inNumber && (afterDot || !prefix.isEmpty())) {
    const QByteArray prefixBytes = prefix.toLatin1();
    const std::string_view wanted(prefixBytes.constData(), std::size_t(prefixBytes.size()));
    constexpr qsizetype mostOffered = 200;
    const auto offer = [&](std::string_view name) {
      if (offers.size() < mostOffered && name.starts_with(wanted) && name.size() > wanted.size()) {
        offers.append(QString::fromLatin1(name.data(), qsizetype(name.size())));
      }
    };
    if (afterDot) {
      qsizetype chainStart = start - 1;
      while (chainStart > 0 && (isWordChar(text.at(chainStart - 1)) || text.at(chainStart - 1) == QLatin1Char('.'))) {
        --chainStart;
      }
      const QByteArray chain = text.mid(chainStart, start - 1 - chainStart).toLatin1();
      const script::Value* value =
          chain.isEmpty() ? nullptr : interpreter->find(std::string_view(chain.constData(), std::size_t(chain.size())));
      if (value != nullptr) {
        for (const auto& [name, member] : value->members) offer(std::string_view(name));
      }
    } else {
      interpreter->globalScope().forEachBinding([&](std::string_view name, const script::Value&) { offer(name); });
    }
  }
  completionPrefix_ = prefix;
  completionText_ = text;
  completionCursor_ = cursor;
  if (offers.isEmpty()) {
    completer_->popup()->hide();
    return;
  }
  completions_->setStringList(offers);
  completer_->setCompletionPrefix(prefix);
  completer_->complete();
  completer_->popup()->setCurrentIndex(completer_->completionModel()->index(0, 0));
}

// Puts the chosen name in place of the word it completes, in the line as it
// was when the names were offered.
void MainWindow::acceptCompletion(const QString& completion) {
  QLineEdit* line = edit->lineEdit;
  const qsizetype start = completionCursor_ - completionPrefix_.size();
  const QString text = completionText_.left(start) + completion + completionText_.mid(completionCursor_);
  if (text.size() > maxInputLength) return;
  line->setText(text);
  line->setCursorPosition(int(start + completion.size()));
}

void MainWindow::refreshInspector() {
  if (inspectorDock_->isHidden()) {
    variables_->clear();
  } else {
    variables_->refresh();
  }
}

// Every change of the input line: one that made it too long is taken back;
// otherwise it is kept as the text to go back to, and previewed.
void MainWindow::inputChanged(const QString& text) {
  if (text.size() > maxInputLength) {
    refuseOverlongInput();
    return;
  }
  acceptedInput_ = text;
  updatePreview(text);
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
  // Typographic symbols ("×", "÷", "π", ...) become the language's spelling
  // before the text is taken as Latin-1, which would turn them into "?".
  std::string latin1 = sourceOf(typed);
  const QString source = QString::fromLatin1(latin1.data(), qsizetype(latin1.size())) + QLatin1Char('\n');
  completer_->popup()->hide();
  // Cleared before the run, so the input is gone whatever the outcome; the
  // history keeps it.
  edit->lineEdit->clear();
  history_.add(typed);

  const script::Outcome outcome = script::evaluateLine(*interpreter, std::move(latin1));
  // The tree points into the session's values: it is read again before
  // anything else can paint it.
  refreshInspector();

  QString shownText = QString::fromLatin1(outcome.text.data(), qsizetype(outcome.text.size()));
  if (shownText.endsWith(QLatin1Char('\n'))) shownText.chop(1);
  shown_.append({shownText, outcome.failed});
  appendToConsole(edit->textEdit, consoleFragment(source, outcome));
  // After a click on OK the keyboard belongs to the input line again.
  edit->lineEdit->setFocus(Qt::OtherFocusReason);
}

qsizetype MainWindow::entryAt(const QPoint& viewportPosition) const {
  const int block = edit->textEdit->cursorForPosition(viewportPosition).blockNumber();
  return block >= 0 && block < shown_.size() ? block : -1;
}

void MainWindow::copyNewestResult() const {
  if (!shown_.isEmpty()) QApplication::clipboard()->setText(shown_.last().text);
}

// The selection as it reads: line and paragraph separators become line
// feeds, and the blank that an echoed line feed leaves at a line's end goes.
void MainWindow::copyConsoleSelection() const {
  QString text = edit->textEdit->textCursor().selectedText();
  if (text.isEmpty()) return;
  text.replace(QChar::LineSeparator, QLatin1Char('\n')).replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines) {
    while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
  }
  QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void MainWindow::showConsoleMenu(const QPoint& viewportPosition, const QPoint& globalPosition) {
  QTextEdit* console = edit->textEdit;
  const qsizetype entry = entryAt(viewportPosition);
  QMenu menu;
  QAction* copy = menu.addAction(tr("&Copy"), this, &MainWindow::copyConsoleSelection);
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(console->textCursor().hasSelection());
  menu.addAction(tr("Select All"), console, &QTextEdit::selectAll)->setShortcut(QKeySequence::SelectAll);
  menu.addSeparator();
  QAction* copyResult = menu.addAction(tr("Copy Result"), this, [this, entry] {
    QApplication::clipboard()->setText(shown_.at(entry).text);
  });
  copyResult->setEnabled(entry >= 0);
  QAction* insert = menu.addAction(tr("Insert into Input"), this, [this, entry] {
    if (fitsInInput(shown_.at(entry).text)) edit->lineEdit->insert(shown_.at(entry).text);
    edit->lineEdit->setFocus(Qt::OtherFocusReason);
  });
  insert->setEnabled(entry >= 0 && !shown_.at(entry).failed);
  menu.exec(globalPosition);
}

namespace {

bool isDigitOrPoint(QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'); }
bool isExponent(QChar c) { return c == QLatin1Char('e') || c == QLatin1Char('E'); }
bool isSign(QChar c) { return c == QLatin1Char('+') || c == QLatin1Char('-'); }

}  // namespace

// A double-click on a number selects all of it, sign and exponent included
// (-1.5e+20), instead of the word between two points.
bool MainWindow::selectNumberAt(const QPoint& viewportPosition) {
  QTextEdit* console = edit->textEdit;
  QTextCursor cursor = console->cursorForPosition(viewportPosition);
  const QString text = cursor.block().text();
  qsizetype at = cursor.positionInBlock();
  const auto inNumber = [&text](qsizetype i) {
    if (i < 0 || i >= text.size()) return false;
    const QChar c = text.at(i);
    if (isDigitOrPoint(c)) return true;
    if (isExponent(c)) return i > 0 && isDigitOrPoint(text.at(i - 1)) && i + 1 < text.size();
    return isSign(c) && i > 0 && isExponent(text.at(i - 1));
  };
  if (!inNumber(at) && inNumber(at - 1)) --at;
  if (!inNumber(at)) return false;
  qsizetype end = at;
  while (inNumber(end)) ++end;
  qsizetype start = at;
  while (inNumber(start - 1)) --start;
  // A leading minus belongs to the number unless it follows an operand.
  if (start > 0 && text.at(start - 1) == QLatin1Char('-') &&
      (start == 1 || !(text.at(start - 2).isLetterOrNumber() || text.at(start - 2) == QLatin1Char(')')))) {
    --start;
  }
  const auto digits = QStringView(text).mid(start, end - start);
  if (std::none_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); })) return false;
  cursor.setPosition(cursor.block().position() + int(start));
  cursor.setPosition(cursor.block().position() + int(end), QTextCursor::KeepAnchor);
  console->setTextCursor(cursor);
  return true;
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

// The console: typing there goes on in the input line; copying, the
// context menu and double-clicks work on what the console shows.
bool MainWindow::consoleEvent(QEvent* event) {
  QLineEdit* line = edit->lineEdit;
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->matches(QKeySequence::Copy)) {
        copyConsoleSelection();
        return true;
      }
      const bool plain = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
      const bool printable = plain && !key->text().isEmpty() && key->text().at(0).isPrint();
      const int code = key->key();
      if (printable || code == Qt::Key_Backspace || code == Qt::Key_Return || code == Qt::Key_Enter ||
          code == Qt::Key_Escape || key->matches(QKeySequence::Paste)) {
        line->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(line, event);
        return true;
      }
      return false;
    }
    case QEvent::ContextMenu: {
      auto* menuEvent = static_cast<QContextMenuEvent*>(event);
      showConsoleMenu(menuEvent->pos(), menuEvent->globalPos());
      return true;
    }
    case QEvent::MouseButtonDblClick:
      return selectNumberAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    default: return false;
  }
}

// The completion list: Tab or Enter takes the highlighted name (the first
// when none is), Escape closes the list; checked before the completer's own
// handling.
bool MainWindow::completionEvent(QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  QAbstractItemView* popup = completer_->popup();
  if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) {
    QModelIndex chosen = popup->currentIndex();
    if (!chosen.isValid()) chosen = popup->model()->index(0, 0);
    popup->hide();
    if (chosen.isValid()) acceptCompletion(chosen.data().toString());
    return true;
  }
  if (key == Qt::Key_Escape) {
    popup->hide();
    return true;
  }
  return false;
}

// The input line: history keys, Escape, and every way of pasting checked
// against the length limit before the line edit sees it.
bool MainWindow::inputLineEvent(QEvent* event) {
  QLineEdit* line = edit->lineEdit;
  QClipboard* clipboard = QApplication::clipboard();
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        line->setText(key->key() == Qt::Key_Up ? history_.older(line->text()) : history_.newer(line->text()));
        return true;
      }
      if (key->key() == Qt::Key_Escape) {
        line->clear();
        return true;
      }
      if (key->matches(QKeySequence::Paste) && !fitsInInput(clipboard->text())) {
        refuseOverlongInput();
        return true;
      }
      return false;
    }
    case QEvent::MouseButtonRelease:
      // The middle button pastes the primary selection on X11.
      if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton && clipboard->supportsSelection() &&
          !fitsInInput(clipboard->text(QClipboard::Selection))) {
        refuseOverlongInput();
        return true;
      }
      return false;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (drop->mimeData() != nullptr && !fitsInInput(drop->mimeData()->text())) {
        drop->ignore();
        refuseOverlongInput();
        return true;
      }
      return false;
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
    default: return false;
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  bool handled = false;
  if (watched == completer_->popup()) {
    handled = completionEvent(event);
  } else if (watched == edit->textEdit || watched == edit->textEdit->viewport()) {
    handled = consoleEvent(event);
  } else if (watched == edit->lineEdit) {
    handled = inputLineEvent(event);
  }
  return handled || QMainWindow::eventFilter(watched, event);
}
