// SPDX-License-Identifier: MIT
// Where the window and its panels go on the screen, as plain geometry: a
// panel floating beside the window, and a window brought back onto a
// screen that is there now.
#pragma once

#include <QRect>

namespace windowlayout {

// Where a panel `usefulWidth` wide floats beside a window (its frame and
// its inner geometry): on the side of the screen `available` with more
// room, narrower if need be down to half its useful width; over the window
// when even that does not fit. A null `available` puts it to the right.
QRect floatingBeside(const QRect& frame, const QRect& geometry, int usefulWidth, const QRect& available);

// Where a window's frame goes to be on the screen `available` (its top
// left corner): moved onto it, and centred on it when the window was on no
// screen.
QPoint placedOnto(const QRect& frame, const QRect& available, bool onNoScreen);

}  // namespace windowlayout
