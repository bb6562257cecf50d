// SPDX-License-Identifier: MIT
#include "gui/window/panefocus.h"

#include <QApplication>

// Keeps the panes in the order they are added and steps the keyboard round them. The current pane
// is worked out from the focus widget at each move, so no position is stored that could go stale.
void PaneFocus::add(QWidget* area, std::function<QWidget*()> target) { panes_.push_back({area, std::move(target)}); }

bool PaneFocus::holdsFocus(const QWidget* area) {
  const QWidget* focused = QApplication::focusWidget();
  return focused != nullptr && (focused == area || area->isAncestorOf(focused));
}

void PaneFocus::focus(QWidget* target) {
  if (target->window() != QApplication::activeWindow()) {
    target->window()->raise();
    target->window()->activateWindow();
  }
  target->setFocus(Qt::ShortcutFocusReason);
}

void PaneFocus::move(int step) {
  const auto count = int(panes_.size());
  if (count == 0) return;
  // Anywhere else (a button) counts as the first pane.
  int at = 0;
  for (int i = 0; i < count; ++i) {
    if (holdsFocus(panes_[std::size_t(i)].area)) at = i;
  }
  for (int tried = 1; tried <= count; ++tried) {
    // Adding count before the second % is needed because % keeps the sign: with 3 panes, from 0
    // with step -1, (-1 % 3 + 3) % 3 = 2.
    const Pane& pane = panes_[std::size_t(((at + step * tried) % count + count) % count)];
    QWidget* target = pane.target ? pane.target() : nullptr;
    if (pane.area->isHidden() || target == nullptr) continue;
    focus(target);
    return;
  }
}
