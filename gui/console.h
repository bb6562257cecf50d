// SPDX-License-Identifier: MIT
// What the console shows for one evaluation, and the input history, as plain
// code that needs no widgets.
#pragma once

#include <QString>
#include <QStringList>

class QTextEdit;

#include "script/runtime/interpreter.h"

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

// Earlier inputs, walked with Up (older) and Down (newer); Down past the
// newest gives an empty line.
class InputHistory {
 public:
  void add(const QString& input);
  QString older();
  QString newer();

 private:
  QStringList entries_;
  qsizetype position_ = 0;  // entries_.size() means "below the newest"
};
