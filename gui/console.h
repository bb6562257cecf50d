// SPDX-License-Identifier: MIT
// What the console shows for one evaluation, and the input history, as plain
// code that needs no widgets.
#pragma once

#include <QString>
#include <QStringList>

class QTextEdit;

#include "script/interpreter/interpreter.h"

// One console entry: the echo of the source (its line feed included), a
// break, the outcome (red when it failed) and a break. Every text is
// escaped, so that no input can inject markup into the console.
QString consoleFragment(const QString& source, const script::Outcome& outcome);

// Appends a fragment at the end of the console and scrolls there. Each
// fragment becomes a paragraph of its own: the line breaks inside one
// paragraph are laid out anew whenever it grows, so a console kept as one
// paragraph would slow down with every entry. The fragment's closing break
// is the new, empty paragraph that the next entry fills, so the console
// reads exactly as if the fragments were appended one after the other.
void appendToConsole(QTextEdit* console, const QString& fragment);

// Earlier inputs, walked with Up (older) and Down (newer) as shells do: Up
// from a half-typed line keeps it as the draft, and Down past the newest
// entry brings the draft back.
class InputHistory {
 public:
  // How many inputs are kept, in memory and in the file.
  static constexpr qsizetype capacity = 1000;

  void add(const QString& input);
  // The entry older than the one shown, or `current` itself when there is
  // none; `current` is what the input line holds now.
  QString older(const QString& current);
  QString newer(const QString& current);
  const QStringList& entries() const { return entries_; }

  // Keeps the history in a UTF-8 text file, one input a line: reads the
  // newest entries from its end (in front of those added so far) and from
  // then on appends each added input. A file that cannot be read or written
  // leaves the history in memory only.
  void attachFile(const QString& path);

  // One input as one line of the file: backslashes, line feeds and carriage
  // returns are escaped, so that an input with line breaks comes back whole.
  static QString encodeLine(const QString& input);
  static QString decodeLine(const QString& line);

 private:
  void append(const QString& input);
  void compact();

  QStringList entries_;
  qsizetype position_ = 0;  // entries_.size() means "below the newest"
  QString draft_;
  QString path_;
  qsizetype linesInFile_ = 0;
};
