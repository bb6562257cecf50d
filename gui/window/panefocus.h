// SPDX-License-Identifier: MIT
// Moving the keyboard between the window's panes with F6 and Shift+F6: the
// input line, the console, and each panel that is shown, docked or
// floating, in that order and round again.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

class PaneFocus {
 public:
  // A pane: the widget that holds it (the keyboard is in the pane when it
  // is in there) and the widget that takes the keyboard when it comes in,
  // if there is one now.
  void add(QWidget* area, std::function<QWidget*()> target);
  // Gives the keyboard to the next shown pane after the one that has it
  // (`step` 1), or the one before (`step` -1).
  void move(int step);
  // Whether the keyboard is in the pane `area`.
  static bool holdsFocus(const QWidget* area);
  // Gives the keyboard to `target`, raising its window first when it is
  // another one (a floating panel).
  static void focus(QWidget* target);

 private:
  struct Pane {
    QWidget* area;
    std::function<QWidget*()> target;
  };
  std::vector<Pane> panes_;
};
