// SPDX-License-Identifier: MIT
// What a console shows, read back for the widget tests.
#pragma once

#include <QColor>
#include <QStringList>

#include "gui/console/consoleview.h"

// The console's lines, without the blank that the echoed line feed leaves.
inline QStringList consoleLines(const ConsoleView& console) {
  QStringList out;
  for (const QString& line : console.toPlainText().split(QLatin1Char('\n'))) out << line.trimmed();
  while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
  return out;
}

// The colour of the console text that contains `text`.
inline QColor consoleColorOf(const ConsoleView& console, const QString& text) {
  for (qsizetype entry = 0; entry < qsizetype(console.transcript().size()); ++entry) {
    const qsizetype at = entryLines(console.transcript()[std::size_t(entry)]).indexOf(text);
    if (at >= 0) return console.colorAt({entry, int(at)});
  }
  return QColor();
}
