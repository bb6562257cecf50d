// SPDX-License-Identifier: MIT
// The calculator's window: the console with its input line and OK button
// above the keypad, the File, Edit, View and Help menus, and the Variables
// and Plot panels. It wires them to the user's session (gui/session):
// what is typed runs there, and everything shown follows its changes.
#pragma once

#include <QMainWindow>
#include <memory>

#include "gui/keypad/keypad.h"
#include "gui/window/panefocus.h"
#include "gui/window/windowlayout.h"

class ConsoleView;
class Manual;
class InputLine;
class Panels;
class PreviewLabel;
class QAction;
class QDockWidget;
class QMenu;
class Session;
class SessionFiles;
class TroubleNote;

namespace Ui {
class MainWindow;
class Edit;
}  // namespace Ui

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The orientation applyOrientation() chose. Qt 6 has no attribute that
  // locks a window's orientation, so the choice is only recorded.
  enum class Orientation { Portrait, Landscape, Automatic };

  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  void applyOrientation(unsigned choice);
  Orientation orientation() const { return orientation_; }

  // Brings back the window's layout as it was left in this folder.
  void restoreLayout(const QString& folder);
  // Keeps the window's own state in this folder from now on: its layout
  // (restored first, unless restoreLayout() did that already), the input
  // history and the session's log.
  void setDataFolder(const QString& folder);

  Session& session() { return *session_; }
  // Open, save, export and continue (the File menu).
  SessionFiles& sessionFiles() { return *files_; }

 public slots:
  void on_actionAbout_triggered();

 private slots:
  void evaluate();
  void keypadButtonPressed(Keypad::Button button);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void createMenus();
  void createKeyboard(const QList<QMenu*>& menus);
  // Escape: back to the input line from a panel; else the list of names
  // closes, or else the line is cleared.
  void escape();
  void nameForScreenReaders();
  // The size of a first start: the console shows a good number of lines
  // above the whole keypad.
  QSize firstStartSize() const;
  void insertIntoInput(const QString& text);
  void insertNewestResult();
  // F1: the manual, at the entry of the built-in name at the input line's
  // cursor when there is one.
  void showManual();
  InputLine* input() const;
  ConsoleView* console() const;

  std::unique_ptr<Ui::MainWindow> ui;
  // The input line, its OK button and the console.
  std::unique_ptr<Ui::Edit> edit;
  Session* session_;
  SessionFiles* files_;
  WindowLayout layout_{*this};
  PaneFocus panes_;
  TroubleNote* troubles_;
  Panels* panels_;
  PreviewLabel* preview_ = nullptr;
  // A window of its own, not the window's child, whose commands (Escape)
  // would reach into it; made when first shown.
  std::unique_ptr<Manual> manual_;
  bool aboutOpen_ = false;
  Orientation orientation_ = Orientation::Automatic;
};
