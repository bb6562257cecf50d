// SPDX-License-Identifier: MIT
#include "gui/window/windowlayout.h"

#include <algorithm>

namespace windowlayout {

QRect floatingBeside(const QRect& frame, const QRect& geometry, int usefulWidth, const QRect& available) {
  const int gap = frame.right() - geometry.right() + 8;
  QRect place(QPoint(frame.right() + gap, geometry.top()), QSize(usefulWidth, geometry.height()));
  if (available.isNull()) return place;
  const int right = available.right() - (frame.right() + gap);
  const int left = (frame.left() - gap) - available.left();
  const int room = std::min(usefulWidth, std::max(left, right));
  place.setWidth(room);
  if (room < usefulWidth / 2) return QRect(geometry.topLeft(), QSize(usefulWidth, geometry.height()));
  if (right >= left) {
    place.moveTopLeft(QPoint(frame.right() + gap, geometry.top()));
  } else {
    place.moveTopRight(QPoint(frame.left() - gap, geometry.top()));
  }
  return place;
}

QPoint placedOnto(const QRect& frame, const QRect& available, bool onNoScreen) {
  QRect fitted = frame;
  if (onNoScreen) fitted.moveCenter(available.center());
  fitted.moveLeft(std::clamp(fitted.left(), available.left(), std::max(available.left(), available.right() - fitted.width())));
  fitted.moveTop(std::clamp(fitted.top(), available.top(), std::max(available.top(), available.bottom() - fitted.height())));
  return fitted.topLeft();
}

}  // namespace windowlayout
