// SPDX-License-Identifier: MIT
#include "gui/window/windowlayout.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <algorithm>

namespace {

// Keeps the window's geometry, dock state and panel choices in an ini file, and works out where
// windows and floating panels go. restore() sets the file's path, and until then save() and
// recordShown() write nothing. The placing itself is plain rectangle arithmetic in the
// windowlayout functions, which touch no widget.
const QString geometryKey = QStringLiteral("window/geometry");
const QString stateKey = QStringLiteral("window/state");
const QString variablesShownKey = QStringLiteral("inspector/visible");
const QString plotShownKey = QStringLiteral("plot/visible");

const QString& shownKey(WindowLayout::Panel panel) {
  return panel == WindowLayout::Panel::Variables ? variablesShownKey : plotShownKey;
}

}  // namespace

WindowLayout::Panels WindowLayout::restore(const QString& folder) {
  stateFile_ = folder + QStringLiteral("/window.ini");
  const QSettings state(stateFile_, QSettings::IniFormat);
  // An empty or unreadable value gives false, as on a first start, and offsetFromAnother() then
  // leaves the window alone.
  placeRestored_ = window_.restoreGeometry(state.value(geometryKey).toByteArray());
  // The panels where they were, docked or floating.
  window_.restoreState(state.value(stateKey).toByteArray());
  // The choice recorded when a panel was last shown or hidden wins over a
  // layout saved before.
  return {state.value(variablesShownKey, false).toBool(), state.value(plotShownKey, false).toBool()};
}

void WindowLayout::offsetFromAnother() {
  // Without a place of its own the window manager places the window.
  if (!placeRestored_) return;
  const int titleBar = window_.style()->pixelMetric(QStyle::PM_TitleBarHeight);
  const int step = titleBar > 0 ? titleBar : 24;
  window_.move(window_.pos() + QPoint(step, step));
}

void WindowLayout::fitOntoScreen() {
  // The centre decides: a window whose centre is on no screen counts as off it, even if a corner
  // still shows.
  const QScreen* screen = QGuiApplication::screenAt(window_.geometry().center());
  const bool offScreen = screen == nullptr;
  if (offScreen) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect available = screen->availableGeometry();
  const QSize size = window_.geometry().size().boundedTo(available.size());
  if (size != window_.geometry().size()) window_.resize(size);
  // Read after the resize, so that the place is worked out for the new size.
  const QPoint place = windowlayout::placedOnto(window_.frameGeometry(), available, offScreen);
  if (place != window_.frameGeometry().topLeft()) window_.move(place);
}

void WindowLayout::save(const Panels& shown) const {
  if (stateFile_.isEmpty()) return;
  QSettings state(stateFile_, QSettings::IniFormat);
  state.setValue(geometryKey, window_.saveGeometry());
  state.setValue(stateKey, window_.saveState());
  state.setValue(variablesShownKey, shown.variables);
  state.setValue(plotShownKey, shown.plot);
}

void WindowLayout::recordShown(Panel panel, bool shown) const {
  // The temporary QSettings writes the file as it is destroyed, at the end of this statement.
  if (!stateFile_.isEmpty()) QSettings(stateFile_, QSettings::IniFormat).setValue(shownKey(panel), shown);
}

void WindowLayout::showDock(QDockWidget* dock, bool shown, int usefulWidth) {
  // A panel already shown keeps its place and width; only one coming out of hiding is placed
  // below.
  if (!shown || !dock->isHidden()) {
    dock->setVisible(shown);
    return;
  }
  // With a centre of at least 400, a useful width of 256 and a separator of 6, a window narrower
  // than 662 makes the panel float.
  const int needed = window_.centralWidget()->minimumSizeHint().width() + usefulWidth +
                     window_.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent);
  if (!dock->isFloating() && window_.width() < needed) {
    dock->setFloating(true);
    // Beside the window, on the side where the screen has more room.
    const QScreen* screen = window_.screen();
    // Not over another panel floating there already.
    QRect taken;
    for (const QDockWidget* other : window_.findChildren<QDockWidget*>()) {
      // One rectangle round all the other floating panels, so the space between two of them counts
      // as taken too.
      if (other != dock && other->isFloating() && other->isVisible()) taken = taken.united(other->frameGeometry());
    }
    const QRect place = windowlayout::floatingBeside(window_.frameGeometry(), window_.geometry(), usefulWidth,
                                                     screen != nullptr ? screen->availableGeometry() : QRect(), taken);
    dock->setGeometry(place);
  }
  dock->show();
  if (!dock->isFloating()) window_.resizeDocks({dock}, {usefulWidth}, Qt::Horizontal);
}

namespace windowlayout {

QRect floatingBeside(const QRect& frame, const QRect& geometry, int usefulWidth, const QRect& available,
                     const QRect& taken) {
  // The frame's right border plus 8 pixels, used on both sides: frame right 1007 and inner right
  // 999 give 16, so the panel starts at 1023.
  const int gap = frame.right() - geometry.right() + 8;
  QRect place(QPoint(frame.right() + gap, geometry.top()), QSize(usefulWidth, geometry.height()));
  if (available.isNull()) return place;
  const int right = available.right() - (frame.right() + gap);
  const int left = (frame.left() - gap) - available.left();
  const auto onSide = [&](bool onRight) {
    const int room = std::min(usefulWidth, onRight ? right : left);
    QRect side(QPoint(), QSize(room, geometry.height()));
    if (onRight) {
      side.moveTopLeft(QPoint(frame.right() + gap, geometry.top()));
    } else {
      side.moveTopRight(QPoint(frame.left() - gap, geometry.top()));
    }
    return side;
  };
  const bool rightFirst = right >= left;
  const QRect first = onSide(rightFirst);
  // For a useful width of 300, room for 200 gives a panel 200 wide, while 149 is under half and
  // puts it over the window at full width. Room below zero ends here too.
  if (first.width() < usefulWidth / 2) return QRect(geometry.topLeft(), QSize(usefulWidth, geometry.height()));
  if (taken.isValid() && first.intersects(taken)) {
    const QRect other = onSide(!rightFirst);
    // When the other side is too narrow, the panel stays on the first side and overlaps the one
    // there.
    if (other.width() >= usefulWidth / 2) return other;
  }
  return first;
}

QPoint placedOnto(const QRect& frame, const QRect& available, bool onNoScreen) {
  QRect fitted = frame;
  if (onNoScreen) fitted.moveCenter(available.center());
  // A frame 800 wide at left 1500 on a screen from 0 to 1919 moves to 1919 - 800 = 1119. The inner
  // max keeps the upper bound from falling below the lower, which std::clamp requires; a frame
  // wider than the screen then lines up with its left edge.
  fitted.moveLeft(std::clamp(fitted.left(), available.left(), std::max(available.left(), available.right() - fitted.width())));
  fitted.moveTop(std::clamp(fitted.top(), available.top(), std::max(available.top(), available.bottom() - fitted.height())));
  return fitted.topLeft();
}

}  // namespace windowlayout
