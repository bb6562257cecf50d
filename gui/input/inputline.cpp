// SPDX-License-Identifier: MIT
#include "gui/input/inputline.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QToolTip>
#include <algorithm>
#include <memory>

#include "frontend/completion.h"
#include "gui/session/sessionfile.h"

namespace {

bool isLineBreak(QChar c) {
  return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
         c == QChar::ParagraphSeparator;
}

// Every line break as one blank, a CR LF pair included.
QString breaksAsBlanks(QString text) {
  if (std::none_of(text.cbegin(), text.cend(), isLineBreak)) return text;
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  for (QChar& c : text) {
    if (isLineBreak(c)) c = QLatin1Char(' ');
  }
  return text;
}

bool isWordChar(QChar c) { return c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_')); }

}  // namespace

InputLine::InputLine(QWidget* parent) : QLineEdit(parent) {
  // One character more than we take, so that an insertion past the limit
  // is seen (the line edit would otherwise cut it to fit without a word).
  setMaxLength(maxInputLength + 1);
  connect(this, &QLineEdit::textChanged, this, &InputLine::textChangedHere);
  connect(this, &QLineEdit::cursorPositionChanged, this, [this](int, int position) {
    if (text().size() <= maxInputLength) acceptedCursor_ = position;
  });

  completions_ = new QStandardItemModel(0, 2, this);
  completer_ = new QCompleter(completions_, this);
  // A list of two columns: the name, and what it is in grey.
  auto* list = new QTreeView;
  list->setObjectName(QStringLiteral("completionList"));
  list->setAccessibleName(tr("Names"));
  list->setHeaderHidden(true);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  completer_->setPopup(list);
  connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { describeOffer(current.isValid() ? current : completer_->popup()->model()->index(0, 0)); });
  list->installEventFilter(this);
  // Set once the list has the model's columns.
  list->header()->setStretchLastSection(true);
  list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  completer_->setWidget(this);
  completer_->setCaseSensitivity(Qt::CaseSensitive);
  completer_->setModelSorting(QCompleter::CaseSensitivelySortedModel);
  completer_->setCompletionMode(QCompleter::PopupCompletion);
  completer_->setMaxVisibleItems(10);
  // A click on a name in the list. Queued: the completer may write its own
  // choice into the line first.
  connect(completer_, qOverload<const QString&>(&QCompleter::activated), this, &InputLine::acceptCompletion,
          Qt::QueuedConnection);
  connect(this, &QLineEdit::textEdited, this, [this] { offerCompletions(false); });
  // Keys reach the list while it is open; Tab, Enter and Escape are decided
  // here, before the completer's own handling.
}

InputLine::~InputLine() = default;

QAbstractItemView* InputLine::completionPopup() const { return completer_->popup(); }

QString InputLine::take() {
  const QString typed = text();
  completer_->popup()->hide();
  // Not clear(), which can be undone: each character of a long paste would
  // stay in the undo history, and undoing it character by character would
  // freeze the window.
  setText(QString());
  emit historySaved(history_.add(typed));
  return typed;
}

QString InputLine::wordAtCursor() const {
  const QString line = text();
  qsizetype start = cursorPosition();
  qsizetype end = start;
  while (start > 0 && isWordChar(line.at(start - 1))) --start;
  while (end < line.size() && isWordChar(line.at(end))) ++end;
  return line.mid(start, end - start);
}

QString InputLine::singleLine(QString text) {
  while (!text.isEmpty() && isLineBreak(text.back())) text.chop(1);
  return breaksAsBlanks(std::move(text));
}

// Whether inserting `text` over the selection keeps the line within the
// limit. Checked before the line edit sees the text: its own cutting to the
// maximum length is slow for long texts, and silent.
bool InputLine::fits(const QString& text) const {
  return this->text().size() - selectedText().size() + text.size() <= maxInputLength;
}

bool InputLine::insertChecked(const QString& text) {
  const QString line = singleLine(text);
  if (!fits(line)) {
    refuseOverlong();
    return false;
  }
  insert(line);
  return true;
}

void InputLine::pasteText(const QString& text) {
  if (!isReadOnly()) insertChecked(text);
}

// Takes back the change that made the line too long, whole. (The line
// edit's own undo would take it back one character at a time.)
void InputLine::refuseOverlong() {
  const QSignalBlocker quiet(this);
  setText(accepted_);
  setCursorPosition(acceptedCursor_);
  QToolTip::showText(mapToGlobal(QPoint(0, height())),
                     tr("Not inserted: an input holds at most %L1 characters.").arg(maxInputLength), this);
}

// Every change: one that made the line too long is taken back; a line break
// that came in some other way than a paste (an old history entry, say)
// becomes a blank, so that the line always shows what is evaluated.
void InputLine::textChangedHere(const QString& text) {
  if (text.size() > maxInputLength) {
    refuseOverlong();
    return;
  }
  if (std::any_of(text.cbegin(), text.cend(), isLineBreak)) {
    const QString before = breaksAsBlanks(text.left(cursorPosition()));
    setText(before + breaksAsBlanks(text.mid(cursorPosition())));  // comes back here
    setCursorPosition(int(before.size()));
    return;
  }
  accepted_ = text;
  emit inputChanged(text);
}

// Tab completes and never moves the focus out of the line.
bool InputLine::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab && (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
      offerCompletions(true);
      return true;
    }
  }
  return QLineEdit::event(event);
}

void InputLine::keyPressEvent(QKeyEvent* event) {
  // Alt with a key is a command (a menu's letter), never text; AltGr
  // (Ctrl+Alt on Windows) still types.
  if ((event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) == Qt::AltModifier) {
    event->ignore();
    return;
  }
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    setText(event->key() == Qt::Key_Up ? history_.older(text()) : history_.newer(text()));
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    pasteText(QApplication::clipboard()->text());
    return;
  }
  QLineEdit::keyPressEvent(event);
}

// The middle button pastes the primary selection on X11.
void InputLine::mouseReleaseEvent(QMouseEvent* event) {
  QClipboard* clipboard = QApplication::clipboard();
  if (event->button() == Qt::MiddleButton && clipboard->supportsSelection() && !isReadOnly()) {
    deselect();
    pasteText(clipboard->text(QClipboard::Selection));
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

// A session file dragged over the line is left to the window, which opens
// it, instead of being taken as text (its path).
void InputLine::dragEnterEvent(QDragEnterEvent* event) {
  if (!sessionfile::filesIn(event->mimeData()).isEmpty()) {
    event->ignore();
    return;
  }
  QLineEdit::dragEnterEvent(event);
}

// A drop goes where the line edit puts it, as one line.
void InputLine::dropEvent(QDropEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (mime == nullptr || !mime->hasText()) {
    QLineEdit::dropEvent(event);
    return;
  }
  const QString line = singleLine(mime->text());
  if (!fits(line)) {
    event->ignore();
    refuseOverlong();
    return;
  }
  QMimeData cleaned;
  cleaned.setText(line);
  QDropEvent drop(event->position(), event->possibleActions(), &cleaned, event->buttons(), event->modifiers());
  drop.setDropAction(event->dropAction());
  QLineEdit::dropEvent(&drop);
  event->setDropAction(drop.dropAction());
  event->setAccepted(drop.isAccepted());
}

// The standard menu, with its Paste going the way the shortcut does, once
// the menu has closed (closing it would hide a refusal's message at once).
// The line edit names its actions only by their (translated) texts.
void InputLine::contextMenuEvent(QContextMenuEvent* event) {
  std::unique_ptr<QMenu> menu(createStandardContextMenu());
  const QString pasteName = QCoreApplication::translate("QLineEdit", "&Paste");
  bool pasteChosen = false;
  for (QAction* action : menu->actions()) {
    if (!action->text().startsWith(pasteName)) continue;
    action->disconnect();
    connect(action, &QAction::triggered, this, [&pasteChosen] { pasteChosen = true; });
  }
  menu->exec(event->globalPos());
  if (pasteChosen) pasteText(QApplication::clipboard()->text());
}

// The names that complete the word before the cursor: members of the value
// a chain names after "chain.", global names otherwise; nothing inside a
// number. In the source's order, which puts a name typed exactly first.
QStringList InputLine::offersAtCursor(QString& chain) {
  const QString line = text();
  const qsizetype cursor = cursorPosition();
  const frontend::CompletionWord word = frontend::completionWordBefore(line.left(cursor).toStdString());
  // Word characters are ASCII: the prefix is as long in either text.
  const QString prefix = QString::fromStdString(word.prefix);
  completionPrefix_ = prefix;
  completionText_ = line;
  completionCursor_ = cursor;
  chain = QString::fromStdString(word.chain);
  if (!word.offered || !names_) return {};
  return names_(chain, prefix);
}

// Shows the names that complete the word at the cursor, none of them
// highlighted: Enter then still evaluates the line as typed. On Tab, a
// single name is taken at once.
void InputLine::offerCompletions(bool onTab) {
  QAbstractItemView* popup = completer_->popup();
  QString chain;
  const QStringList offers = offersAtCursor(chain);
  const bool completes =
      std::any_of(offers.cbegin(), offers.cend(), [this](const QString& name) { return name != completionPrefix_; });
  if (!completes) {
    popup->hide();
    return;
  }
  if (onTab && offers.size() == 1) {
    popup->hide();
    acceptCompletion(offers.first());
    return;
  }
  completions_->setRowCount(0);
  const QColor grey = palette().color(QPalette::PlaceholderText);
  for (const QString& name : offers) {
    auto* description = new QStandardItem(describe_ ? describe_(chain, name) : QString());
    description->setForeground(grey);
    description->setToolTip(description->text());
    auto* offered = new QStandardItem(name);
    // A screen reader says the name with what it is.
    offered->setAccessibleText(description->text().isEmpty() ? name : name + QStringLiteral(": ") + description->text());
    completions_->appendRow({offered, description});
  }
  completer_->setCompletionPrefix(completionPrefix_);
  completer_->complete();
  popup->setCurrentIndex(QModelIndex());
  describeOffer(popup->model()->index(0, 0));
}

// The list is a window of its own, which a screen reader does not walk:
// the line itself says which name is offered (the highlighted one, or the
// first) and what it is, and goes back to its own description when the
// list closes.
void InputLine::describeOffer(const QModelIndex& offered) {
  if (!ownDescription_) ownDescription_ = accessibleDescription();
  const QModelIndex name = offered.siblingAtColumn(0);
  const int count = completer_->popup()->model()->rowCount();
  setAccessibleDescription(
      !name.isValid() ? *ownDescription_
                      : tr("%1 names offered: %2").arg(count).arg(name.data(Qt::AccessibleTextRole).toString()));
}

// Puts the chosen name in place of the word it completes, in the line as it
// was when the names were offered.
void InputLine::acceptCompletion(const QString& completion) {
  const qsizetype start = completionCursor_ - completionPrefix_.size();
  const QString line = completionText_.left(start) + completion + completionText_.mid(completionCursor_);
  if (line.size() > maxInputLength) return;
  setText(line);
  setCursorPosition(int(start + completion.size()));
}

// The open list of names: Tab takes the highlighted name (the first when
// none is); Enter takes it only when the user has moved to one with the
// arrow keys, and otherwise evaluates the line as typed; Escape closes the
// list and leaves the line alone.
bool InputLine::eventFilter(QObject* watched, QEvent* event) {
  if (watched == completer_->popup() && event->type() == QEvent::Hide && ownDescription_) {
    setAccessibleDescription(*ownDescription_);
  }
  if (watched != completer_->popup() || event->type() != QEvent::KeyPress) {
    return QLineEdit::eventFilter(watched, event);
  }
  QAbstractItemView* popup = completer_->popup();
  // The name, whichever column was picked.
  const QModelIndex current = popup->currentIndex().siblingAtColumn(0);
  switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Tab: {
      const QModelIndex chosen = current.isValid() ? current : popup->model()->index(0, 0);
      popup->hide();
      if (chosen.isValid()) acceptCompletion(chosen.data().toString());
      return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      popup->hide();
      if (current.isValid()) {
        acceptCompletion(current.data().toString());
      } else {
        QCoreApplication::sendEvent(this, event);
      }
      return true;
    case Qt::Key_Escape: popup->hide(); return true;
    default: return false;
  }
}
