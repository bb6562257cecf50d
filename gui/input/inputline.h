// SPDX-License-Identifier: MIT
// The input line: one line of at most a million characters, whatever way
// text comes in; earlier inputs on Up and Down; names offered for
// completion while typing.
#pragma once

#include <QLineEdit>
#include <functional>
#include <optional>

#include "gui/input/inputhistory.h"

class QAbstractItemView;
class QCompleter;
class QStandardItemModel;

class InputLine : public QLineEdit {
  Q_OBJECT

 public:
  // The longest input taken. A longer paste or drop is refused whole with a
  // message: evaluating a silently cut expression would show a wrong result.
  static constexpr int maxInputLength = 1'000'000;
  // The names that may complete `prefix`: the members of the value that
  // `chain` names ("o.a" before "o.a.pre"), or the global names when
  // `chain` is empty; in order, as many as are offered at once.
  using NameSource = std::function<QStringList(const QString& chain, const QString& prefix)>;
  // What is shown beside an offered name: what a built-in is for, or the
  // kind and value of the session's own.
  using NameDescriber = std::function<QString(const QString& chain, const QString& name)>;

  explicit InputLine(QWidget* parent = nullptr);
  ~InputLine() override;

  InputHistory& history() { return history_; }
  void setNameSource(NameSource source) { names_ = std::move(source); }
  void setNameDescriber(NameDescriber describer) { describe_ = std::move(describer); }
  QAbstractItemView* completionPopup() const;

  // The line as it is to be evaluated; the line is cleared, with a fresh
  // undo history, and the input kept in the history.
  QString take();

  // Inserts at the cursor, over the selection, if the line stays within
  // the limit; otherwise refuses it whole with a message. Line breaks become
  // blanks, as in a paste.
  bool insertChecked(const QString& text);

  // The name (letters, digits, "_") the cursor is in or just after.
  QString wordAtCursor() const;

  // Pasted or dropped text as one line: line breaks at its end are dropped
  // and every other one (LF, CR LF, CR, U+2028, U+2029) becomes a blank.
  static QString singleLine(QString text);

 signals:
  // The line changed and is within the limit.
  void inputChanged(const QString& text);
  // Whether a taken input went into the history file; one that could not
  // (a full disk) is kept in memory.
  void historySaved(bool saved);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool fits(const QString& text) const;
  void refuseOverlong();
  void textChangedHere(const QString& text);
  void pasteText(const QString& text);
  QStringList offersAtCursor(QString& chain);
  void offerCompletions(bool onTab);
  void acceptCompletion(const QString& completion);
  void describeOffer(const QModelIndex& offered);

  InputHistory history_;
  NameSource names_;
  NameDescriber describe_;
  // The line as it was before the last change, and its cursor.
  QString accepted_;
  int acceptedCursor_ = 0;
  QCompleter* completer_ = nullptr;
  // The names offered, each with its description beside it.
  QStandardItemModel* completions_ = nullptr;
  // The word being completed, and the line and cursor when it was offered.
  QString completionPrefix_;
  QString completionText_;
  qsizetype completionCursor_ = 0;
  // The line's description for a screen reader while no name is offered.
  std::optional<QString> ownDescription_;
};
