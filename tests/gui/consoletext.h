// SPDX-License-Identifier: MIT
// What a console shows, read back for the widget tests.
#pragma once

#include <QColor>
#include <QStringList>
#include <QTextBlock>
#include <QTextEdit>

// The console's lines, without the blank that the echoed line feed leaves.
inline QStringList consoleLines(const QTextEdit& console) {
  QStringList out;
  for (QTextBlock block = console.document()->begin(); block.isValid(); block = block.next()) {
    for (const QString& piece : block.text().split(QChar::LineSeparator)) out << piece.trimmed();
  }
  while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
  return out;
}

// The colour of the console text that contains `text`.
inline QColor consoleColorOf(const QTextEdit& console, const QString& text) {
  for (QTextBlock block = console.document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (it.fragment().text().contains(text)) return it.fragment().charFormat().foreground().color();
    }
  }
  return QColor();
}
