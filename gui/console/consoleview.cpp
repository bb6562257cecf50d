// SPDX-License-Identifier: MIT
#include "gui/console/consoleview.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "gui/enginetext.h"

QString shownText(const QString& text) {
  if (text.size() <= longestShown) return text;
  return text.left(longestShown) + QCoreApplication::translate("ConsoleView", " \u2026 (%L1 characters)").arg(text.size());
}

KeptText::KeptText(const QString& text) {
  if (text.size() <= longestShown) {
    short_ = text;
  } else {
    packed_ = qCompress(text.toUtf8());
  }
}

QString KeptText::text() const { return packed_.isEmpty() ? short_ : QString::fromUtf8(qUncompress(packed_)); }

namespace {

// Grey, readable on light and dark backgrounds alike.
const QString noteColor = QStringLiteral("#808080");

// What the console shows for an outcome.
QString outcomeText(const script::Outcome& outcome) { return fromEngine(outcome.shown()); }

}  // namespace

QString entryText(const script::Outcome& outcome) {
  QString text = outcomeText(outcome);
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text;
}

QString consoleFragment(const QString& source, const script::Outcome& outcome, const QString& errorColor) {
  return consoleFragment(source, outcome, errorColor, QString(), false);
}

QString consoleFragment(const QString& source, const script::Outcome& outcome, const QString& errorColor,
                        const QString& note, bool skipped, TextLength length) {
  const auto shownText = [length](const QString& text) {
    return length == TextLength::Whole ? text : ::shownText(text);
  };
  const bool feed = source.endsWith(QLatin1Char('\n'));
  const QString echo = shownText(feed ? source.chopped(1) : source) + (feed ? QStringLiteral("\n") : QString());
  QString fragment = QStringLiteral("&gt;&gt; ") + echo.toHtmlEscaped() + QStringLiteral("<br>");
  if (!skipped) {
    const QString text = shownText(outcomeText(outcome)).toHtmlEscaped();
    if (outcome.failed) {
      fragment += QStringLiteral("<span style=\"color:%1;\">").arg(errorColor) + text + QStringLiteral("</span>");
    } else {
      fragment += text;
    }
  }
  if (!note.isEmpty()) {
    if (!skipped) fragment += QStringLiteral("<br>");
    fragment += QStringLiteral("<span style=\"color:%1;\">").arg(noteColor) + shownText(note).toHtmlEscaped() +
                QStringLiteral("</span>");
  }
  fragment += QStringLiteral("<br>");
  return fragment;
}

namespace {

double relativeLuminance(const QColor& color) {
  const auto linear = [](double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = color.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor errorColorOn(const QColor& background) {
  const QColor red(0xff, 0, 0);
  // Light: black text would read better on it than white text.
  if (contrastRatio(background, Qt::black) >= contrastRatio(background, Qt::white)) return red;
  // Dark: pure red, paled towards white until it reads. White itself always
  // does on a background that is dark in this sense.
  constexpr double wanted = 4.5;
  for (int pale = 0; pale <= 255; pale += 5) {
    const QColor candidate(0xff, pale, pale);
    if (contrastRatio(candidate, background) >= wanted) return candidate;
  }
  return Qt::white;
}

ConsoleView::ConsoleView(QWidget* parent) : QTextEdit(parent) {
  // Read-only and only growing: an undo history of every insertion would
  // cost memory for nothing.
  document()->setUndoRedoEnabled(false);
  // Like a terminal, the console stays at its end when the window is
  // resized if it was there; otherwise it keeps the reader's place.
  QScrollBar* bar = verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { atEnd_ = value >= bar->maximum(); });
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
    if (atEnd_) bar->setValue(maximum);
  });
}

// Each fragment becomes a paragraph of its own: the line breaks inside one
// paragraph are laid out anew whenever it grows, so a console kept as one
// paragraph would slow down with every entry. The fragment's closing break
// is the new, empty paragraph that the next entry fills, so the console
// reads exactly as if the fragments were appended one after the other.
void ConsoleView::addEntry(const QString& source, const script::Outcome& outcome) {
  addEntries({Added{source, outcome, QString(), false}});
}

void ConsoleView::addEntries(const QList<Added>& added) {
  const QString errorColor = this->errorColor();
  static const QString closingBreak = QStringLiteral("<br>");
  QTextCursor cursor = textCursor();
  cursor.movePosition(QTextCursor::End);
  // One edit: the document is laid out once, when it ends.
  cursor.beginEditBlock();
  for (const Added& entry : added) {
    const QString shown = entry.skipped ? QString() : entryText(entry.outcome);
    const QString& source = entry.source;
    entries_.append({KeptText(source.endsWith(QLatin1Char('\n')) ? source.chopped(1) : source), KeptText(shown),
                     entry.outcome.failed, entry.skipped, entry.note});
    QString fragment = consoleFragment(source, entry.outcome, errorColor, entry.note, entry.skipped);
    fragment.chop(closingBreak.size());
    cursor.insertHtml(fragment);
    cursor.insertBlock();
  }
  cursor.endEditBlock();
  setTextCursor(cursor);
  moveCursor(QTextCursor::End);
}

qsizetype ConsoleView::entryAt(const QPoint& viewportPosition) const {
  const int block = cursorForPosition(viewportPosition).blockNumber();
  return block >= 0 && block < entries_.size() ? block : -1;
}

void ConsoleView::copyNewestResult() const {
  if (!entries_.isEmpty()) QApplication::clipboard()->setText(entries_.last().text());
}

// Line and paragraph separators become line feeds, and the blank that an
// echoed line feed leaves at a line's end goes.
void ConsoleView::copySelection() const {
  QString text = textCursor().selectedText();
  if (text.isEmpty()) return;
  text.replace(QChar::LineSeparator, QLatin1Char('\n')).replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines) {
    while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
  }
  QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

// Typing while the console has the focus goes on in the input line.
void ConsoleView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    copySelection();
    return;
  }
  const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
  const bool printable = plain && !event->text().isEmpty() && event->text().at(0).isPrint();
  const int code = event->key();
  const bool forInput = printable || code == Qt::Key_Backspace || code == Qt::Key_Return || code == Qt::Key_Enter ||
                        code == Qt::Key_Escape || event->matches(QKeySequence::Paste);
  if (forInput && keyboardTarget_ != nullptr) {
    keyboardTarget_->setFocus(Qt::OtherFocusReason);
    QCoreApplication::sendEvent(keyboardTarget_, event);
    return;
  }
  QTextEdit::keyPressEvent(event);
}

void ConsoleView::contextMenuEvent(QContextMenuEvent* event) {
  const qsizetype entry = entryAt(event->pos());
  QMenu menu;
  QAction* copy = menu.addAction(tr("&Copy"), this, &ConsoleView::copySelection);
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(textCursor().hasSelection());
  menu.addAction(tr("Select All"), this, &QTextEdit::selectAll)->setShortcut(QKeySequence::SelectAll);
  menu.addSeparator();
  QAction* copyResult = menu.addAction(tr("Copy Result"), this, [this, entry] {
    QApplication::clipboard()->setText(entries_.at(entry).text());
  });
  copyResult->setEnabled(entry >= 0);
  // The input whole, also where the echo is shortened.
  QAction* copyInput = menu.addAction(tr("Copy Input"), this, [this, entry] {
    QApplication::clipboard()->setText(entries_.at(entry).input.text());
  });
  copyInput->setEnabled(entry >= 0);
  QAction* insert = menu.addAction(tr("Insert into Input"), this, [this, entry] {
    emit insertRequested(entries_.at(entry).text());
  });
  insert->setEnabled(entry >= 0 && !entries_.at(entry).failed && !entries_.at(entry).skipped);
  menu.exec(event->globalPos());
}

void ConsoleView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!selectNumberAt(event->position().toPoint())) QTextEdit::mouseDoubleClickEvent(event);
}

namespace {

bool isDigitOrPoint(QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'); }
bool isExponent(QChar c) { return c == QLatin1Char('e') || c == QLatin1Char('E'); }
bool isSign(QChar c) { return c == QLatin1Char('+') || c == QLatin1Char('-'); }

}  // namespace

// A double-click on a number selects all of it, sign and exponent included
// (-1.5e+20), instead of the word between two points.
bool ConsoleView::selectNumberAt(const QPoint& viewportPosition) {
  QTextCursor cursor = cursorForPosition(viewportPosition);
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
  setTextCursor(cursor);
  return true;
}
