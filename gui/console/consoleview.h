// SPDX-License-Identifier: MIT
// The console: a read-only view of the session's transcript, one entry per
// evaluation (the echo of the input, then the result or the error in red),
// with selection and copying, a context menu on each entry and whole-number
// selection. It lays out only the entries it shows, so that a session of a
// million inputs opens and scrolls as fast as a short one.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

#include "frontend/transcript.h"
#include "gui/errorcolor.h"

class QTextLayout;

// The most characters of one echo, output or note the console lays out: a
// long line without a blank (1+1+...+1) is laid out in time that grows much
// faster than its length, and would freeze the window on every resize.
constexpr qsizetype longestShown = 4'000;
// A text as the console shows it: whole up to `longestShown` characters,
// otherwise its beginning and its length.
QString shownText(const QString& text);

// One entry as the console shows it: its lines (the echo, the output unless
// it was skipped, and the note when there is one) joined by line
// separators (U+2028), each line with the blanks of its text run together
// and none at its start, as a page of HTML shows text.
QString entryLines(const frontend::Entry& entry);

class ConsoleView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // A place in the console's text: an entry and a character of its lines.
  struct Place {
    qsizetype entry = 0;
    int offset = 0;
    friend bool operator==(const Place&, const Place&) = default;
    friend auto operator<=>(const Place&, const Place&) = default;
  };

  explicit ConsoleView(QWidget* parent = nullptr);
  ~ConsoleView() override;

  // The transcript shown, which must outlive the console; entries are only
  // ever added to it.
  void setTranscript(const frontend::Transcript* transcript);
  const frontend::Transcript& transcript() const { return *transcript_; }
  // The transcript has grown: shows the new entries and, when the console
  // showed its end, scrolls to the new end.
  void grew();

  // The entry shown at this viewport position, or -1.
  qsizetype entryAt(const QPoint& viewportPosition) const;
  // The console's whole text as it reads: the entries' lines, each entry
  // ended by a line feed.
  QString toPlainText() const;

  void copyNewestResult() const;
  // The selection as it reads, onto the clipboard.
  void copySelection() const;
  QString selectedText() const;
  bool hasSelection() const { return anchor_ != cursor_; }
  void selectAll();
  // Selects from `from` to `to`, and shows `to`.
  void select(Place from, Place to);

  // Whether the console shows its end.
  bool atEnd() const { return atEnd_; }
  void scrollToEnd();

  // Where typing goes while the console has the focus: printable keys,
  // Backspace, Enter, Escape and Paste are passed on to this widget.
  void setKeyboardTarget(QWidget* target) { keyboardTarget_ = target; }

  // For the accessibility interface: the text of the whole console and
  // where each entry starts in it.
  qsizetype characterCount() const;
  QString textBetween(qsizetype start, qsizetype end) const;
  Place placeOf(qsizetype characterOffset) const;
  qsizetype characterOffsetOf(Place place) const;
  Place selectionStart() const { return std::min(anchor_, cursor_); }
  Place selectionEnd() const { return std::max(anchor_, cursor_); }
  // The rectangle of a character in viewport coordinates; empty when not
  // shown.
  QRect characterRect(Place place) const;
  Place placeAt(const QPoint& viewportPosition) const;
  // The colour the text at this place is drawn in.
  QColor colorAt(Place place) const;

 signals:
  // "Insert into Input" was chosen on an entry.
  void insertRequested(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Laid;
  qsizetype count() const { return transcript_ == nullptr ? 0 : qsizetype(transcript_->size()); }
  // The entry's lines laid out at the viewport's width; made when first
  // asked for and kept for a while.
  const Laid& laid(qsizetype entry) const;
  qreal heightOf(qsizetype entry) const;
  qreal topEdge() const;
  void relayout();
  // Where the view stands when it shows its end; the scroll bar's range.
  void findEnd();
  void scrollByPixels(qreal pixels);
  void showPlace(Place place);
  void syncScrollBar();
  bool selectNumberAt(const QPoint& viewportPosition);
  void selectWordAt(const QPoint& viewportPosition);
  void announce(qsizetype firstNew);
  void clampToEnd();
  const std::vector<qsizetype>& textStarts() const;

  const frontend::Transcript* transcript_ = nullptr;
  QWidget* keyboardTarget_ = nullptr;

  // The view: the entry at its top and how many pixels of it are above.
  qsizetype top_ = 0;
  qreal topHidden_ = 0;
  // The same when the console shows its end.
  qsizetype endTop_ = 0;
  qreal endHidden_ = 0;
  // Whether the console shows its end; kept there when it grows or resizes.
  bool atEnd_ = true;
  bool syncing_ = false;
  // How many entries have been shown: grew() shows the ones after them.
  qsizetype shown_ = 0;

  Place anchor_;
  Place cursor_;

  mutable std::unordered_map<qsizetype, std::unique_ptr<Laid>> laid_;
  // Where each entry's text starts in the whole text, made when asked for.
  mutable std::vector<qsizetype> textStarts_;
};
