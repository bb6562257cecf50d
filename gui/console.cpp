// SPDX-License-Identifier: MIT
#include "gui/console.h"

#include <QTextCursor>
#include <QTextEdit>

// Builds the HTML of a console entry, appends it to the text widget and steps through earlier
// inputs. Each fragment ends in a break, which appendToConsole replaces with a new block.
QString consoleFragment(const QString& source, const script::Outcome& outcome) {
  QString fragment = QStringLiteral("&gt;&gt; ") + source.toHtmlEscaped() + QStringLiteral("<br>");
  const QString text = QString::fromLatin1(outcome.text.data(), qsizetype(outcome.text.size())).toHtmlEscaped();
  if (outcome.failed) {
    fragment += QStringLiteral("<span style=\"color:#ff0000;\">") + text + QStringLiteral("</span>");
  } else {
    fragment += text;
  }
  fragment += QStringLiteral("<br>");
  return fragment;
}

void appendToConsole(QTextEdit* console, const QString& fragment) {
  static const QString closingBreak = QStringLiteral("<br>");
  QTextCursor cursor = console->textCursor();
  cursor.movePosition(QTextCursor::End);
  if (fragment.endsWith(closingBreak)) {
    cursor.insertHtml(fragment.left(fragment.size() - closingBreak.size()));
    cursor.insertBlock();
  } else {
    cursor.insertHtml(fragment);
  }
  console->setTextCursor(cursor);
  console->moveCursor(QTextCursor::End);
}

void InputHistory::add(const QString& input) {
  if (!input.isEmpty() && (entries_.isEmpty() || entries_.last() != input)) entries_.append(input);
  // Runs for an empty or repeated input too, so the next older() starts from the newest entry
  // again.
  position_ = entries_.size();
}

QString InputHistory::older() {
  if (entries_.isEmpty()) return QString();
  if (position_ > 0) --position_;
  return entries_.at(position_);
}

// With entries "1" and "2", older() gives "2", "1", then "1" again; newer() then gives "2", and
// after that an empty string.
QString InputHistory::newer() {
  if (position_ < entries_.size()) ++position_;
  return position_ < entries_.size() ? entries_.at(position_) : QString();
}
