// SPDX-License-Identifier: MIT
#include "gui/console/consoleview.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "frontend/sessionexport.h"
#include "gui/console/consoleaccessible.h"

namespace {

// The blank around the text, as a text document leaves it.
constexpr qreal margin = 4;
// How many entries stay laid out; the rest are laid out again when shown.
constexpr std::size_t mostLaid = 2'000;

// Every blank but the no-break space runs together, as in HTML.
bool isCollapsedBlank(QChar c) { return c.isSpace() && c != QChar(0x00A0); }

// The text with each run of blanks made one space, and none at its start
// when it starts a line.
QString collapsed(const QString& text, bool startsLine) {
  // A blank is only remembered, and written as one space before the next character that is kept,
  // so "a \n b" gives "a b". Blanks at the end still give one space, unless nothing but blanks
  // came before them on a line that starts here. U+2028 counts as a blank too, so no separator in
  // the text itself survives.
  QString out;
  out.reserve(text.size());
  bool dropping = startsLine;
  bool pending = false;
  for (const QChar c : text) {
    if (isCollapsedBlank(c)) {
      pending = !dropping;
      continue;
    }
    if (pending) out += QLatin1Char(' ');
    pending = false;
    dropping = false;
    out += c;
  }
  if (pending) out += QLatin1Char(' ');
  return out;
}

// The size is passed along, so a zero byte inside the text does not end it early.
QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

QString shownText(const QString& text) {
  if (text.size() <= longestShown) return text;
  // The limit counts UTF-16 units: 4,000 pass whole, 4,001 are cut to 4,000 with the full count
  // after them. The result is therefore a little longer than the limit.
  return text.left(longestShown) + QCoreApplication::translate("ConsoleView", " \u2026 (%L1 characters)").arg(text.size());
}

// Offsets in places, selections and textStarts() count characters of this string, so its form must
// depend on the entry alone. Input "1+1" with output "2" gives ">> 1+1 ", a separator and "2": 7 +
// 1 + 1 = 9 characters. Texts are shortened before their blanks are collapsed.
QString entryLines(const frontend::Entry& entry) {
  // The echo keeps the blank that the input's line feed leaves at its end.
  QString lines = collapsed(QStringLiteral(">> ") + shownText(fromUtf8(entry.input)) + QLatin1Char('\n'), false) +
                  QChar::LineSeparator;
  // A skipped input shows its note in place of an output.
  if (!entry.skipped) lines += collapsed(shownText(fromUtf8(entry.output)), true);
  // After a skipped input the note follows the echo's separator directly; otherwise it needs a
  // separator of its own after the output, even an empty one.
  if (!entry.note.empty()) {
    if (!entry.skipped) lines += QChar::LineSeparator;
    lines += collapsed(shownText(fromUtf8(entry.note)), true);
  }
  return lines;
}

// One entry laid out: its lines, coloured, wrapped at the viewport's width.
struct ConsoleView::Laid {
  QTextLayout layout;
  // The sum of the line heights. Positions in the viewport are found by adding these up from the
  // entry at the top.
  qreal height = 0;
};

ConsoleView::ConsoleView(QWidget* parent) : QAbstractScrollArea(parent) {
  installConsoleAccessible();
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  viewport()->setCursor(Qt::IBeamCursor);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The bar counts entries, so a single step moves by one entry and not by one pixel.
  verticalScrollBar()->setSingleStep(1);
  syncScrollBar();
}

// Defined here because destroying the cache needs the complete Laid, which the header only
// declares.
ConsoleView::~ConsoleView() = default;

void ConsoleView::setTranscript(const frontend::Transcript* transcript) {
  transcript_ = transcript;
  // Starting again from zero makes grew() below treat the whole transcript as new. The selection,
  // the text starts and, in relayout(), the layouts are dropped because they refer to entries by
  // index in the old transcript.
  shown_ = 0;
  anchor_ = cursor_ = Place{};
  textStarts_.clear();
  relayout();
  grew();
}

// Entries are only added, so cached layouts and the current top stay valid and only the end has to
// be found again. A view that stood at its end moves to the new one; a view scrolled back keeps
// its place. The new entries are announced last, once the view is settled.
void ConsoleView::grew() {
  const qsizetype firstNew = shown_;
  shown_ = count();
  findEnd();
  if (atEnd_) {
    top_ = endTop_;
    topHidden_ = endHidden_;
  }
  syncScrollBar();
  viewport()->update();
  if (shown_ > firstNew) announce(firstNew);
}

const ConsoleView::Laid& ConsoleView::laid(qsizetype entry) const {
  if (const auto found = laid_.find(entry); found != laid_.end()) return *found->second;
  // The whole cache is emptied when full, which ends the life of layouts returned before. A
  // reference from laid() must not be used after a call for another entry.
  if (laid_.size() >= mostLaid) laid_.clear();
  auto made = std::make_unique<Laid>();
  const frontend::Entry& shown = (*transcript_)[std::size_t(entry)];
  const QString text = entryLines(shown);
  // The output and the note each take one line of their own.
  const int echoEnd = int(text.indexOf(QChar::LineSeparator));
  // A skipped entry has no output line, so its output "ends" where the echo does and the note's
  // start comes out right below. For an entry that was not skipped, -1 means there is no second
  // separator, hence no note.
  const int outputEnd = shown.skipped || echoEnd < 0 ? echoEnd : int(text.indexOf(QChar::LineSeparator, echoEnd + 1));
  QList<QTextLayout::FormatRange> formats;
  if (!shown.skipped && shown.failed) {
    QTextCharFormat error;
    error.setForeground(errorColorOn(palette().color(QPalette::Base)));
    // Without a note the output runs to the end of the text. With 9 characters and the echo's
    // separator at 7, the range starts at 8 and is 9 - 7 - 1 = 1 long.
    const int end = outputEnd < 0 ? int(text.size()) : outputEnd;
    formats.append({echoEnd + 1, end - echoEnd - 1, error});
  }
  if (!shown.note.empty()) {
    QTextCharFormat note;
    note.setForeground(QColor(QLatin1String(frontend::noteColor)));
    const int start = (shown.skipped ? echoEnd : outputEnd) + 1;
    formats.append({start, int(text.size()) - start, note});
  }
  QTextLayout& layout = made->layout;
  layout.setText(text);
  layout.setFont(font());
  QTextOption option;
  // There is no horizontal scroll bar, so a long number without a blank has to break anywhere
  // rather than run out of sight.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.setFormats(formats);
  // Kept at 1 or more, as a viewport narrower than both margins would give a negative width.
  const qreal width = std::max<qreal>(1, viewport()->width() - 2 * margin);
  layout.beginLayout();
  // A line has its height only once its width is set, and its y is the height gathered so far.
  // Lines are placed relative to the entry's top, so the entry can be drawn at any scroll position
  // without a new layout.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, made->height));
    made->height += line.height();
  }
  layout.endLayout();
  return *laid_.emplace(entry, std::move(made)).first->second;
}

qreal ConsoleView::heightOf(qsizetype entry) const { return laid(entry).height; }

// Where the entry at the top begins in the viewport: above it by what is
// scrolled past, below the margin when it is the first.
qreal ConsoleView::topEdge() const { return (top_ == 0 ? margin : 0) - topHidden_; }

void ConsoleView::relayout() {
  // Widths, fonts or colours may have changed, so no layout is kept. Away from the end the same
  // entry stays at the top, but from its first line, because the old pixel count means nothing
  // after a new wrapping.
  laid_.clear();
  findEnd();
  if (atEnd_) {
    top_ = endTop_;
    topHidden_ = endHidden_;
  } else {
    top_ = std::min(top_, std::max<qsizetype>(0, count() - 1));
    topHidden_ = 0;
    clampToEnd();
  }
  syncScrollBar();
  viewport()->update();
}

// Laid out backwards from the last entry until the viewport is full.
void ConsoleView::findEnd() {
  // With room for 100 and entries 40 high, the total goes 4, 44, 84, 124: three entries are needed
  // and 124 - 100 = 24 pixels of the first are hidden. Only about a viewport's worth of entries is
  // laid out, however long the session.
  const qreal room = viewport()->height();
  qreal total = margin;
  qsizetype entry = count();
  while (entry > 0 && total < room) total += heightOf(--entry);
  // The first entry has a margin above it as well, the same one topEdge() adds. When everything
  // fits, the end is entry 0 with nothing hidden.
  if (entry == 0) total += margin;
  endTop_ = entry;
  endHidden_ = std::max<qreal>(0, total - room);
}

// Not beyond the end: the last entry's foot stays at the viewport's foot.
void ConsoleView::clampToEnd() {
  // Positions compare by entry first and by hidden pixels second. A position at or past the end
  // takes the end's exact values, so the equality test below holds despite the fractions; any
  // position before it clears atEnd_ and the view stops following new entries.
  if (top_ > endTop_ || (top_ == endTop_ && topHidden_ >= endHidden_)) {
    top_ = endTop_;
    topHidden_ = endHidden_;
  }
  atEnd_ = top_ == endTop_ && topHidden_ == endHidden_;
}

void ConsoleView::scrollToEnd() {
  top_ = endTop_;
  topHidden_ = endHidden_;
  atEnd_ = true;
  syncScrollBar();
  viewport()->update();
}

// Positive moves towards the end. From entry 5 with 10 pixels hidden, -30 gives -20; entry 4, 40
// high, is stepped onto and 20 of its pixels are hidden. Only entries passed on the way are laid
// out.
void ConsoleView::scrollByPixels(qreal pixels) {
  if (count() == 0) return;
  topHidden_ += pixels;
  while (topHidden_ < 0 && top_ > 0) topHidden_ += heightOf(--top_);
  // Still negative here means the first entry is at the top, and there is nothing above it to
  // show.
  topHidden_ = std::max<qreal>(0, topHidden_);
  while (top_ < count() - 1 && topHidden_ >= heightOf(top_)) topHidden_ -= heightOf(top_++);
  // The loop above stops at the last entry whatever is left over, so the position may lie beyond
  // the end until this brings it back.
  clampToEnd();
  syncScrollBar();
  viewport()->update();
}

// The scroll bar counts entries: its value is the entry at the top, and
// one step beyond the last entry that can be at the top is the end.
void ConsoleView::syncScrollBar() {
  QScrollBar* bar = verticalScrollBar();
  // If the end is entry 7 with 24 pixels hidden, values 0 to 7 put that entry at the top and 8 is
  // the end. With nothing hidden, entry 7 at the top already is the end, and no extra step is
  // needed.
  const int maximum = int(endTop_) + (endHidden_ > 0 ? 1 : 0);
  // Changing the bar calls scrollContentsBy() at once. Without this flag that call would take the
  // value for a user's move and set the hidden pixels to 0, so scrolling by pixels would jump to
  // whole entries.
  syncing_ = true;
  bar->setRange(0, maximum);
  // An entry is taken as two text lines high, a guess that avoids laying any out.
  bar->setPageStep(std::max(1, int(viewport()->height() / std::max<qreal>(1, fontMetrics().height() * 2))));
  bar->setValue(atEnd_ ? maximum : int(top_));
  syncing_ = false;
}

void ConsoleView::scrollContentsBy(int, int) {
  if (syncing_) return;
  const int value = verticalScrollBar()->value();
  // The last value stands for the end and not for an entry, so it must not be used as an index.
  if (value >= verticalScrollBar()->maximum()) {
    scrollToEnd();
    return;
  }
  top_ = value;
  topHidden_ = 0;
  clampToEnd();
  viewport()->update();
}

void ConsoleView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Text));
  QTextCharFormat selected;
  selected.setBackground(palette().brush(QPalette::Highlight));
  selected.setForeground(palette().brush(QPalette::HighlightedText));
  const Place from = selectionStart();
  const Place to = selectionEnd();
  const qreal bottom = viewport()->height();
  qreal y = topEdge();
  // Painting starts at the entry at the top and stops at the viewport's foot, so entries outside
  // are neither laid out nor drawn.
  for (qsizetype entry = top_; entry < count() && y < bottom; ++entry) {
    const Laid& shown = laid(entry);
    QList<QTextLayout::FormatRange> selection;
    if (hasSelection() && from.entry <= entry && entry <= to.entry) {
      // The first and last selected entries are cut at their offsets; those between are marked
      // whole. An empty range, as when the selection ends at offset 0 of an entry, is left out.
      const int start = entry == from.entry ? from.offset : 0;
      const int end = entry == to.entry ? to.offset : int(shown.layout.text().size());
      if (end > start) selection.append({start, end - start, selected});
    }
    shown.layout.draw(&painter, QPointF(margin, y), selection);
    y += shown.height;
  }
}

void ConsoleView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The wrapping width comes from the viewport, so a new size makes the old heights wrong.
  relayout();
}

void ConsoleView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  const QEvent::Type type = event->type();
  // The palette counts too, since the error colour is chosen from the background when an entry is
  // laid out and stored in its formats.
  if (type == QEvent::FontChange || type == QEvent::PaletteChange || type == QEvent::StyleChange) relayout();
}

// Finds the nearest place rather than failing: a point above the first visible entry gives its
// start, and one below the last entry falls on that entry's last line. Callers must check for an
// empty console, where the answer is a default place.
ConsoleView::Place ConsoleView::placeAt(const QPoint& position) const {
  if (count() == 0) return {};
  qreal y = topEdge();
  for (qsizetype entry = top_; entry < count(); ++entry) {
    const Laid& shown = laid(entry);
    if (position.y() < y) return {entry, 0};
    if (position.y() < y + shown.height || entry == count() - 1) {
      const QTextLayout& layout = shown.layout;
      for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (position.y() < y + line.y() + line.height() || i == layout.lineCount() - 1) {
          // The text is drawn one margin in, so that is taken off x. The result is the nearest gap
          // between characters, which may be the one after the character under the pointer.
          return {entry, line.xToCursor(position.x() - margin)};
        }
      }
      return {entry, 0};
    }
    y += shown.height;
  }
  return {count() - 1, 0};
}

// Unlike placeAt(), this does not settle for the nearest entry: the margin above the first one and
// the space below the last give -1.
qsizetype ConsoleView::entryAt(const QPoint& position) const {
  qreal y = topEdge();
  for (qsizetype entry = top_; entry < count() && y <= position.y(); ++entry) {
    y += heightOf(entry);
    if (position.y() < y) return entry;
  }
  return -1;
}

QRect ConsoleView::characterRect(Place place) const {
  qreal y = topEdge();
  for (qsizetype entry = top_; entry < count() && y < viewport()->height(); ++entry) {
    const Laid& shown = laid(entry);
    if (entry == place.entry) {
      const QTextLine line = shown.layout.lineForTextPosition(place.offset);
      if (!line.isValid()) return {};
      const qreal x = line.cursorToX(place.offset);
      const qreal width = line.cursorToX(place.offset + 1) - x;
      // At the end of a line the next position has the same x, and in right-to-left text it lies
      // to the left. The least width of 1 keeps such a rectangle from being empty, which callers
      // read as not shown.
      return QRectF(margin + x, y + line.y(), std::max<qreal>(1, width), line.height()).toRect();
    }
    y += shown.height;
  }
  return {};
}

QColor ConsoleView::colorAt(Place place) const {
  // Reads the colours stored with the layout; the highlight of a selection is added only while
  // painting and does not show here.
  for (const QTextLayout::FormatRange& range : laid(place.entry).layout.formats()) {
    if (range.start <= place.offset && place.offset < range.start + range.length) return range.format.foreground().color();
  }
  return palette().color(QPalette::Text);
}

// The place is brought into view, at the top or the foot, whichever is
// nearer.
void ConsoleView::showPlace(Place place) {
  if (place.entry < top_) {
    top_ = place.entry;
    topHidden_ = 0;
    clampToEnd();
  } else {
    qreal y = topEdge();
    for (qsizetype entry = top_; entry < place.entry; ++entry) y += heightOf(entry);
    // How far the entry's foot lies below the viewport's. An entry starting at 80 and 40 high in a
    // viewport of 100 gives 20, so the view scrolls by 20; zero or less means no scrolling is
    // needed.
    const qreal foot = y + heightOf(place.entry) - viewport()->height();
    if (foot > 0) {
      scrollByPixels(foot);
      return;
    }
  }
  syncScrollBar();
  viewport()->update();
}

QString ConsoleView::selectedText() const {
  if (!hasSelection()) return {};
  const Place from = selectionStart();
  const Place to = selectionEnd();
  QString text;
  for (qsizetype entry = from.entry; entry <= to.entry; ++entry) {
    // Built from the entry and not from laid(), so a selection over a long session lays nothing
    // out and leaves the cache alone. The offsets fit because a layout holds this same string.
    const QString lines = entryLines((*transcript_)[std::size_t(entry)]);
    const int start = entry == from.entry ? from.offset : 0;
    const int end = entry == to.entry ? to.offset : int(lines.size());
    text += QStringView(lines).mid(start, end - start);
    if (entry < to.entry) text += QLatin1Char('\n');
  }
  return text.replace(QChar::LineSeparator, QLatin1Char('\n'));
}

// Each line without the blank that an echoed line feed leaves at its end.
void ConsoleView::copySelection() const {
  const QString text = selectedText();
  // With nothing selected the clipboard keeps what it had.
  if (text.isEmpty()) return;
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines) {
    while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
  }
  QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void ConsoleView::selectAll() {
  if (count() == 0) return;
  // Sets the ends directly instead of calling select(), which would scroll to the last entry.
  anchor_ = {};
  cursor_ = {count() - 1, int(entryLines((*transcript_)[std::size_t(count() - 1)]).size())};
  viewport()->update();
}

// `from` may lie after `to`: the two are kept as given, and selectionStart() and selectionEnd()
// put them in order.
void ConsoleView::select(Place from, Place to) {
  anchor_ = from;
  cursor_ = to;
  showPlace(to);
}

QString ConsoleView::toPlainText() const {
  QString text;
  for (const frontend::Entry& entry : transcript()) text += entryLines(entry) + QLatin1Char('\n');
  return text.replace(QChar::LineSeparator, QLatin1Char('\n'));
}

void ConsoleView::copyNewestResult() const {
  // The output as the transcript holds it, neither shortened nor with its blanks collapsed.
  if (count() > 0) QApplication::clipboard()->setText(fromUtf8(transcript().end()[-1].output));
}

// Typing while the console has the focus goes on in the input line; the
// keys that move through a page scroll it.
void ConsoleView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    copySelection();
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    selectAll();
    return;
  }
  const qreal line = fontMetrics().height();
  // One line of the old page stays in sight, and the step is at least a line when the viewport is
  // very low.
  const qreal page = std::max<qreal>(line, viewport()->height() - line);
  const bool control = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_Up: scrollByPixels(-line); return;
    case Qt::Key_Down: scrollByPixels(line); return;
    case Qt::Key_PageUp: scrollByPixels(-page); return;
    case Qt::Key_PageDown: scrollByPixels(page); return;
    case Qt::Key_Home:
      if (control) {
        top_ = 0;
        topHidden_ = 0;
        clampToEnd();
        syncScrollBar();
        viewport()->update();
        return;
      }
      break;
    case Qt::Key_End:
      if (control) {
        scrollToEnd();
        return;
      }
      break;
    default: break;
  }
  // Keys held with Control, Alt or Meta are not typing; apart from Paste and the named keys below
  // they go to the base class.
  const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
  const bool printable = plain && !event->text().isEmpty() && event->text().at(0).isPrint();
  const int code = event->key();
  const bool forInput = printable || code == Qt::Key_Backspace || code == Qt::Key_Return || code == Qt::Key_Enter ||
                        code == Qt::Key_Escape || event->matches(QKeySequence::Paste);
  if (forInput && keyboardTarget_ != nullptr) {
    // The focus moves first and the same event is then sent on, so the key that caused the move is
    // typed as well and not lost.
    keyboardTarget_->setFocus(Qt::OtherFocusReason);
    QCoreApplication::sendEvent(keyboardTarget_, event);
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void ConsoleView::wheelEvent(QWheelEvent* event) {
  qreal pixels = event->pixelDelta().y();
  if (pixels == 0) {
    // Devices without pixel deltas report 120 for a usual wheel notch. With 3 lines a notch and a
    // line of 16 pixels, that is 1 * 3 * 16 = 48 pixels, negated below because a positive delta
    // moves towards the start.
    pixels = event->angleDelta().y() / 120.0 * QApplication::wheelScrollLines() * fontMetrics().height();
  }
  scrollByPixels(-pixels);
  event->accept();
}

void ConsoleView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const Place place = placeAt(event->position().toPoint());
  cursor_ = place;
  // With Shift the anchor stays where it was, so the click extends the selection instead of
  // starting a new one.
  if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = place;
  viewport()->update();
}

// Dragging past the top or the foot scrolls on.
void ConsoleView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint position = event->position().toPoint();
  const qreal line = fontMetrics().height();
  if (position.y() < 0) scrollByPixels(-line);
  if (position.y() > viewport()->height()) scrollByPixels(line);
  // Looked up after the scrolling, so the selection reaches the text now under the pointer.
  cursor_ = placeAt(position);
  viewport()->update();
}

// Where the system has one, the selection made is offered for pasting with
// the middle button.
void ConsoleView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  QClipboard* clipboard = QApplication::clipboard();
  if (hasSelection() && clipboard->supportsSelection()) clipboard->setText(selectedText(), QClipboard::Selection);
}

void ConsoleView::contextMenuEvent(QContextMenuEvent* event) {
  const qsizetype entry = entryAt(event->pos());
  QMenu menu;
  QAction* copy = menu.addAction(tr("&Copy"), this, &ConsoleView::copySelection);
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(hasSelection());
  menu.addAction(tr("Select All"), this, &ConsoleView::selectAll)->setShortcut(QKeySequence::SelectAll);
  menu.addSeparator();
  // Null when the click hit no entry. The three actions that read it are then disabled, so their
  // lambdas do not run on null.
  const frontend::Entry* shown = entry >= 0 ? &(*transcript_)[std::size_t(entry)] : nullptr;
  QAction* copyResult = menu.addAction(tr("Copy Result"), this, [shown] {
    QApplication::clipboard()->setText(fromUtf8(shown->output));
  });
  copyResult->setEnabled(shown != nullptr);
  // The input whole, also where the echo is shortened.
  QAction* copyInput = menu.addAction(tr("Copy Input"), this, [shown] {
    QApplication::clipboard()->setText(fromUtf8(shown->input));
  });
  copyInput->setEnabled(shown != nullptr);
  QAction* insert = menu.addAction(tr("Insert into Input"), this, [this, shown] {
    emit insertRequested(fromUtf8(shown->output));
  });
  // A failed or skipped entry has no result to calculate on with. What is inserted is the whole
  // output, also where the console shows it shortened.
  insert->setEnabled(shown != nullptr && !shown->failed && !shown->skipped);
  menu.exec(event->globalPos());
}

void ConsoleView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint position = event->position().toPoint();
  // The number is tried first, as the word rule would stop at the point in 1.5.
  if (!selectNumberAt(position)) selectWordAt(position);
}

namespace {

bool isDigitOrPoint(QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'); }
bool isExponent(QChar c) { return c == QLatin1Char('e') || c == QLatin1Char('E'); }
bool isSign(QChar c) { return c == QLatin1Char('+') || c == QLatin1Char('-'); }

}  // namespace

// A double-click on a number selects all of it, sign and exponent included
// (-1.5e+20), instead of the word between two points.
bool ConsoleView::selectNumberAt(const QPoint& position) {
  if (count() == 0) return false;
  const Place place = placeAt(position);
  const QString text = laid(place.entry).layout.text();
  qsizetype at = place.offset;
  // An e counts only right after a digit or point and with a character behind it, and a sign only
  // right after such a letter. In "1.5e+20" all characters pass, while in "1+2" the plus ends the
  // number.
  const auto inNumber = [&text](qsizetype i) {
    if (i < 0 || i >= text.size()) return false;
    const QChar c = text.at(i);
    if (isDigitOrPoint(c)) return true;
    if (isExponent(c)) return i > 0 && isDigitOrPoint(text.at(i - 1)) && i + 1 < text.size();
    return isSign(c) && i > 0 && isExponent(text.at(i - 1));
  };
  // A click on the right half of the last digit gives the place after it, so the character before
  // is tried too.
  if (!inNumber(at) && inNumber(at - 1)) --at;
  if (!inNumber(at)) return false;
  qsizetype end = at;
  while (inNumber(end)) ++end;
  qsizetype start = at;
  while (inNumber(start - 1)) --start;
  // A leading minus belongs to the number unless it follows an operand.
  if (start > 0 && text.at(start - 1) == QLatin1Char('-') &&
      (start == 1 || !(text.at(start - 2).isLetterOrNumber() || text.at(start - 2) == QLatin1Char(')')))) {
    // In "3-2" the minus follows an operand and only "2" is selected; in ">> -2" it follows a
    // blank and "-2" is.
    --start;
  }
  const auto digits = QStringView(text).mid(start, end - start);
  // A lone full stop passes the tests above but is no number, so the word rule gets it.
  if (std::none_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); })) return false;
  select({place.entry, int(start)}, {place.entry, int(end)});
  return true;
}

void ConsoleView::selectWordAt(const QPoint& position) {
  if (count() == 0) return;
  const Place place = placeAt(position);
  const QString text = laid(place.entry).layout.text();
  const auto inWord = [&text](qsizetype i) {
    return i >= 0 && i < text.size() && (text.at(i).isLetterOrNumber() || text.at(i) == QLatin1Char('_'));
  };
  qsizetype start = place.offset;
  qsizetype end = place.offset;
  if (!inWord(start) && inWord(start - 1)) --start;
  if (!inWord(start)) {
    // Off a word, the single character at the place is selected, or nothing at the end of the
    // text.
    end = std::min<qsizetype>(start + 1, text.size());
  } else {
    while (inWord(start - 1)) --start;
    while (inWord(end)) ++end;
  }
  select({place.entry, int(start)}, {place.entry, int(end)});
}

// Each entry's lines and a line feed: where each entry starts in the
// console's whole text, the end of the text last.
const std::vector<qsizetype>& ConsoleView::textStarts() const {
  // Holds one start more than the entries counted so far, and is only ever extended, so a grown
  // transcript costs just its new entries. Two entries of 9 characters give 0, 10, 20, the extra 1
  // being each line feed.
  if (textStarts_.empty()) textStarts_.push_back(0);
  for (auto entry = qsizetype(textStarts_.size()) - 1; entry < count(); ++entry) {
    textStarts_.push_back(textStarts_.back() + entryLines((*transcript_)[std::size_t(entry)]).size() + 1);
  }
  return textStarts_;
}

qsizetype ConsoleView::characterCount() const { return textStarts().back(); }

ConsoleView::Place ConsoleView::placeOf(qsizetype offset) const {
  const std::vector<qsizetype>& starts = textStarts();
  if (count() == 0) return {};
  offset = std::clamp<qsizetype>(offset, 0, starts.back());
  // The last element is the end of the text and not an entry, so it is left out of the search and
  // the very end falls in the last entry.
  const auto after = std::upper_bound(starts.begin(), starts.end() - 1, offset);
  const auto entry = std::max<qsizetype>(0, (after - starts.begin()) - 1);
  // With starts 0, 10, 20, offset 12 is entry 1, offset 2. The upper limit keeps the place within
  // the entry's lines: offset 20 becomes entry 1, offset 9, just before its line feed.
  return {entry, int(std::min(offset - starts[std::size_t(entry)], starts[std::size_t(entry) + 1] - 1 - starts[std::size_t(entry)]))};
}

qsizetype ConsoleView::characterOffsetOf(Place place) const {
  if (count() == 0) return 0;
  return textStarts()[std::size_t(place.entry)] + place.offset;
}

QString ConsoleView::textBetween(qsizetype start, qsizetype end) const {
  const std::vector<qsizetype>& starts = textStarts();
  start = std::clamp<qsizetype>(start, 0, starts.back());
  end = std::clamp<qsizetype>(end, start, starts.back());
  QString text;
  // The last entry starting at or before `start`. When `start` is the end of the text this equals
  // count(), and the loop adds nothing.
  const auto first = qsizetype(std::upper_bound(starts.begin(), starts.end(), start) - starts.begin()) - 1;
  for (qsizetype entry = std::max<qsizetype>(0, first); entry < count() && starts[std::size_t(entry)] < end; ++entry) {
    const QString lines = entryLines((*transcript_)[std::size_t(entry)]) + QLatin1Char('\n');
    // Both ends are cut to the entry. With starts 0, 10, 20 and the range 8 to 12, entry 0 gives
    // its characters 8 and 9 and entry 1 its first two.
    const qsizetype from = std::max<qsizetype>(0, start - starts[std::size_t(entry)]);
    const qsizetype to = std::min<qsizetype>(lines.size(), end - starts[std::size_t(entry)]);
    text += QStringView(lines).mid(from, to - from);
  }
  // One character replaces one character, so offsets into the result still match textStarts().
  return text.replace(QChar::LineSeparator, QLatin1Char('\n'));
}

// A screen reader hears the new entries as text inserted at the end.
void ConsoleView::announce(qsizetype firstNew) {
  // Checked first, because the offsets below need the lines of the whole transcript, work that is
  // wasted when nobody listens.
  if (!QAccessible::isActive()) return;
  const qsizetype start = characterOffsetOf({firstNew, 0});
  QAccessibleTextInsertEvent inserted(this, int(start), textBetween(start, characterCount()));
  QAccessible::updateAccessibility(&inserted);
}
