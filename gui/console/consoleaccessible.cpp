// SPDX-License-Identifier: MIT
#include "gui/console/consoleaccessible.h"

#include <QAccessibleWidget>
#include <algorithm>

#include "gui/console/consoleview.h"

namespace {

// Translates between the flat character offsets of Qt's text interface and the view's places, each
// an entry and an offset in it. It holds no state of its own: answers are asked of the widget,
// offsets going in through placeOf() and places coming back through characterOffsetOf(), so the
// two must stay inverses over the same whole text.
class ConsoleAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ConsoleAccessible(ConsoleView* console) : QAccessibleWidget(console, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The caller casts the void pointer straight back to the text interface, so it must point at
    // that base; with two bases a plain `this` may be another address.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
  }

  // The text interface, in characters of the console's whole text.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    // There is at most one selection, so an index other than 0 gets the empty range set above.
    if (index != 0 || !console()->hasSelection()) return;
    *start = int(console()->characterOffsetOf(console()->selectionStart()));
    *end = int(console()->characterOffsetOf(console()->selectionEnd()));
  }
  int selectionCount() const override { return console()->hasSelection() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override {
    // Collapsing onto the selection's end leaves cursorPosition() unchanged, as it reports that
    // same end.
    const ConsoleView::Place at = console()->selectionEnd();
    console()->select(at, at);
  }
  void setSelection(int, int start, int end) override {
    console()->select(console()->placeOf(start), console()->placeOf(end));
  }
  int cursorPosition() const override { return int(console()->characterOffsetOf(console()->selectionEnd())); }
  void setCursorPosition(int position) override {
    const ConsoleView::Place at = console()->placeOf(position);
    console()->select(at, at);
  }
  QString text(int start, int end) const override { return console()->textBetween(start, end); }
  // The interface counts in int while the view counts in qsizetype, so a longer text is reported
  // as INT_MAX instead of wrapping round.
  int characterCount() const override { return int(std::min<qsizetype>(console()->characterCount(), INT_MAX)); }
  QRect characterRect(int offset) const override {
    const QRect shown = console()->characterRect(console()->placeOf(offset));
    if (shown.isEmpty()) return {};
    return QRect(console()->viewport()->mapToGlobal(shown.topLeft()), shown.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = console()->viewport()->mapFromGlobal(point);
    // placeAt() answers with the nearest place even for a point outside, so such points are turned
    // away first.
    if (!console()->viewport()->rect().contains(local)) return -1;
    return int(console()->characterOffsetOf(console()->placeAt(local)));
  }
  void scrollToSubstring(int start, int end) override {
    console()->select(console()->placeOf(start), console()->placeOf(end));
  }
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

 private:
  ConsoleView* console() const { return static_cast<ConsoleView*>(widget()); }
};

QAccessibleInterface* consoleFactory(const QString& className, QObject* object) {
  // The class name and the widget check come before the static_cast, which checks nothing itself;
  // null leaves the object to other factories.
  if (className == QLatin1String("ConsoleView") && object != nullptr && object->isWidgetType()) {
    // Qt's accessibility cache owns the interfaces its factories make.
    return new ConsoleAccessible(static_cast<ConsoleView*>(object));
  }
  return nullptr;
}

}  // namespace

void installConsoleAccessible() {
  static const bool installed = [] {
    QAccessible::installFactory(consoleFactory);
    return true;
  }();
  (void)installed;
}
