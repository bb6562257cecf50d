// SPDX-License-Identifier: MIT
// The console: a read-only view that grows by one entry per evaluation (the
// echo of the input, then the result or the error in red), with copying, a
// context menu on each entry and whole-number selection.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QTextEdit>

#include "script/interpreter/interpreter.h"

// One console entry: the echo of the source (its line feed included), a
// break, the outcome (in `errorColor` when it failed) and a break. Every text
// is escaped, so that no input can inject markup into the console. An echo
// or outcome longer than `longestShown` characters is shown shortened, with
// its length stated.
QString consoleFragment(const QString& source, const script::Outcome& outcome,
                        const QString& errorColor = QStringLiteral("#ff0000"));
// The same for an entry replayed from a file, with a note after the outcome
// in grey ("was: 3"); an entry that was skipped shows the note alone. An
// exported page, which the console's layout does not limit, takes every
// text whole.
enum class TextLength { Shortened, Whole };
QString consoleFragment(const QString& source, const script::Outcome& outcome, const QString& errorColor,
                        const QString& note, bool skipped, TextLength length = TextLength::Shortened);

// The most characters of one echo or outcome the console lays out: a long
// line without a blank (1+1+...+1) is laid out in time that grows much
// faster than its length, and would freeze the window on every resize.
constexpr qsizetype longestShown = 4'000;
// A text as the console shows it: whole up to `longestShown` characters,
// otherwise its beginning and its length.
QString shownText(const QString& text);

// A text kept for copying: as it is when short, compressed when long, so
// that long inputs do not pile up in memory.
class KeptText {
 public:
  KeptText() = default;
  explicit KeptText(const QString& text);
  QString text() const;

 private:
  QString short_;
  QByteArray packed_;
};

// The outcome's text as an entry keeps it: a number's text made, the line
// feed that ends some error texts left out.
QString entryText(const script::Outcome& outcome);

// The contrast ratio of two colours as the Web Content Accessibility
// Guidelines define it: 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// The colour errors are shown in on this background: the designed pure red
// on a light background; on a dark one, a red light enough for a contrast of
// at least 4.5:1, which pure red does not reach on most dark greys.
QColor errorColorOn(const QColor& background);

class ConsoleView : public QTextEdit {
  Q_OBJECT

 public:
  // One entry: its input as evaluated and its outcome, whole and as plain
  // text, whether it was an error, whether it was skipped, not run (an exit
  // in a file that was opened), and the note shown with it.
  struct Entry {
    KeptText input;
    KeptText outcome;
    bool failed = false;
    bool skipped = false;
    QString note;
    QString text() const { return outcome.text(); }
  };

  // An entry to add: the source evaluated (its line feed included) and the
  // outcome, with a note for an input replayed from a file.
  struct Added {
    QString source;
    script::Outcome outcome;
    QString note;
    bool skipped = false;
  };

  explicit ConsoleView(QWidget* parent = nullptr);

  // Appends the entry of one evaluation and scrolls to it.
  void addEntry(const QString& source, const script::Outcome& outcome);
  // Appends several entries at once, laid out and scrolled once: a session
  // opened from a file adds thousands.
  void addEntries(const QList<Added>& added);
  const QList<Entry>& entries() const { return entries_; }
  // The colour errors are shown in on this console's background.
  QString errorColor() const { return errorColorOn(palette().color(QPalette::Base)).name(); }
  // The entry whose paragraph holds this viewport position, or -1.
  qsizetype entryAt(const QPoint& viewportPosition) const;

  void copyNewestResult() const;
  // The selection as it reads, onto the clipboard.
  void copySelection() const;

  // Where typing goes while the console has the focus: printable keys,
  // Backspace, Enter, Escape and Paste are passed on to this widget.
  void setKeyboardTarget(QWidget* target) { keyboardTarget_ = target; }

 signals:
  // "Insert into Input" was chosen on an entry.
  void insertRequested(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool selectNumberAt(const QPoint& viewportPosition);

  QList<Entry> entries_;
  QWidget* keyboardTarget_ = nullptr;
  // Whether the console shows its end; kept there when the window resizes.
  bool atEnd_ = true;
};
