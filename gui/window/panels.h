// SPDX-License-Identifier: MIT
// The window's Variables and Plot panels: docks hidden at first, which F9
// and F8 (the View menu's items) show and hide; their contents are made
// when first shown, so that start-up does not wait for them, and read the
// session while they are shown.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "gui/window/windowlayout.h"

class PlotPanel;
class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;
class QWidget;
class Session;
class VariablesPanel;

class Panels : public QObject {
  Q_OBJECT

 public:
  // Docks on `window`'s right, kept shown or hidden in `layout`.
  Panels(QMainWindow& window, Session& session, WindowLayout& layout);
  ~Panels() override;

  // The View menu's items that show and hide them.
  void addActions(QMenu* viewMenu);
  QDockWidget* variablesDock() const { return variablesDock_; }
  QDockWidget* plotDock() const { return plotDock_; }
  // Where the keyboard goes in each, once made; else nothing.
  QWidget* variablesFocus() const;
  QWidget* plotFocus() const;
  // Whether the keyboard is in one of them.
  bool holdFocus() const;

  WindowLayout::Panels shown() const;
  // Shows or hides them as the layout was left, the menu following.
  void showAsLeft(const WindowLayout::Panels& shown);
  // Shows the Variables panel beside the console where the window has
  // room for both.
  void showVariables(bool shown);
  // Shows or hides the Plot panel; shown, it takes the keyboard unless
  // `focus` is false.
  void showPlot(bool shown, bool focus = true);

  // The session changed: the panels shown read it again.
  void refresh();
  // A fresh session started: the panels are made again for it.
  void startAfresh();
  // A plot was read from a file: the Plot panel shows it.
  void plotLoaded();
  // The window is going: nothing here may hear of the docks hiding.
  void closing();

 signals:
  // Text to insert at the input line's cursor (a name from Variables).
  void insertRequested(const QString& text);
  // The keyboard goes back to the input line (the Plot panel closed).
  void inputWanted();

 private:
  void makePlotPanel();

  QMainWindow& window_;
  Session& session_;
  WindowLayout& layout_;
  QDockWidget* variablesDock_;
  QDockWidget* plotDock_;
  VariablesPanel* variables_ = nullptr;
  PlotPanel* plot_ = nullptr;
  QAction* variablesAction_ = nullptr;
  QAction* plotAction_ = nullptr;
};
