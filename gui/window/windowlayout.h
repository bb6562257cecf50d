// SPDX-License-Identifier: MIT
// Where the window and its panels go on the screen: the layout kept
// between runs (size, place, panels), panels docked or floating beside the
// window, and a window brought back onto a screen that is there now.
#pragma once

#include <QRect>
#include <QString>

class QDockWidget;
class QMainWindow;

// The layout of one main window, kept in a state file of its data folder.
class WindowLayout {
 public:
  // Which panels are shown.
  struct Panels {
    bool variables = false;
    bool plot = false;
  };
  enum class Panel { Variables, Plot };

  explicit WindowLayout(QMainWindow& window) : window_(window) {}

  // Brings back the window's size, position and panels as they were left in
  // this folder (the panels' docks must exist by then); returns which
  // panels were shown. Cheap: start-up calls it before the window shows.
  Panels restore(const QString& folder);
  // Moved down and right by a title bar's height from where the layout put
  // it, so that a second window does not hide the first exactly.
  void offsetFromAnother();
  // Left on a screen that is gone, or larger than the screen there is now:
  // fitted onto the screen, centred when it was off it.
  void fitOntoScreen();
  bool restored() const { return !stateFile_.isEmpty(); }
  // Whether restore() found the window's size and place (not a first start).
  bool geometryRestored() const { return placeRestored_; }
  // The file the layout is kept in; empty until restore().
  QString stateFile() const { return stateFile_; }
  void save(const Panels& shown) const;
  // Recorded at once, so that a crash keeps the user's choice.
  void recordShown(Panel panel, bool shown) const;

  // Shows a panel beside the window's centre, `usefulWidth` wide, where the
  // window has room for both; in a narrow window it floats beside the
  // window instead, since docking it would widen the window behind the
  // user's back.
  void showDock(QDockWidget* dock, bool shown, int usefulWidth);

 private:
  QMainWindow& window_;
  QString stateFile_;
  bool placeRestored_ = false;
};

namespace windowlayout {

// Where a panel `usefulWidth` wide floats beside a window (its frame and
// its inner geometry): on the side of the screen `available` with more
// room, narrower if need be down to half its useful width; over the window
// when even that does not fit. A null `available` puts it to the right.
// A place `taken` by another floating panel is left to it: the panel goes
// on the other side when that side has room for it.
QRect floatingBeside(const QRect& frame, const QRect& geometry, int usefulWidth, const QRect& available,
                     const QRect& taken = QRect());

// Where a window's frame goes to be on the screen `available` (its top
// left corner): moved onto it, and centred on it when the window was on no
// screen.
QPoint placedOnto(const QRect& frame, const QRect& available, bool onNoScreen);

}  // namespace windowlayout
