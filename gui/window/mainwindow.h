// SPDX-License-Identifier: MIT
// The calculator's window: the console with its input line and OK button
// above the keypad, the File, Edit, View and Help menus, and the Variables
// and Plot panels.
// It wires its widgets together and evaluates the input line.
#pragma once

#include <QMainWindow>
#include <QMap>
#include <memory>
#include <string>
#include <vector>

#include "frontend/transcript.h"
#include "gui/console/consoleview.h"
#include "gui/keypad/keypad.h"
#include "gui/session/sessionfile.h"
#include "gui/session/sessionlog.h"

class InputLine;
class PlotPanel;
class PreviewLabel;
class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class VariablesPanel;

namespace Ui {
class MainWindow;
class Edit;
}  // namespace Ui
namespace script {
class Interpreter;
}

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

  // Brings back the window's size, position and panels as they were left in
  // this folder, on a screen that is there now. Cheap: start-up calls it
  // before the window shows.
  void restoreLayout(const QString& folder);
  // Keeps the window's own state in this folder from now on: its layout
  // (restored first, unless restoreLayout() did that already) and the input
  // history, after reading the newest entries already there.
  void setDataFolder(const QString& folder);

  // Session files (the File menu). Each returns why it failed, or nothing.
  // Opening runs the file's inputs in this session, each shown as if typed;
  // an entry whose output differs from the one recorded says what it was,
  // and exit and quit are skipped, never run.
  QString openSession(const QString& path);
  QString saveSession(const QString& path);
  // As a web page, Markdown or plain text, by the file name's extension.
  QString exportSession(const QString& path) const;
  // The log of the session that ended last, which File > Continue Previous
  // Session runs again here; empty when there is none.
  QString previousSession() const { return previous_; }
  QString continuePreviousSession();
  // Opens a file the user chose (a dialog, Open Recent, a drop, the command
  // line), and says so when it cannot; nothing for an empty path.
  void openAndReport(const QString& path);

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
  QMenu* createFileMenu();
  void createContinueBar();
  // Runs the inputs from `from` on; returns how many ran.
  std::size_t replay(const std::vector<session::Recorded>& inputs, std::size_t from = 0);
  frontend::Entry replayOne(const session::Recorded& recorded);
  void keepSession(const QString& folder);
  void logEntriesFrom(std::size_t first);
  void rememberRecent(const QString& path);
  void fillRecentMenu();
  void reportFileError(const QString& message);
  // Files the window keeps for the user that it cannot write; each is told
  // once, in the status bar, and what was not written is kept in memory.
  enum class Trouble { History, Log };
  void sayOnce(Trouble trouble, const QString& message);
  void troubleOver(Trouble trouble);
  void showTroubles();
  QString sessionFolder() const;
  void nameForScreenReaders();
  void createVariablesDock();
  void showVariables(bool shown);
  void showDock(QDockWidget* dock, bool shown, int usefulWidth);
  void showPlot(bool shown);
  void refreshPlot();
  void refreshVariables();
  void saveLayout() const;
  QStringList namesFor(const QString& chain, const QString& prefix) const;
  void updatePreview(const QString& typed);
  void insertIntoInput(const QString& text);
  void insertNewestResult();

  std::unique_ptr<script::Interpreter> interpreter;
  frontend::Transcript transcript_;
  std::unique_ptr<Ui::MainWindow> ui;
  std::unique_ptr<Ui::Edit> edit;

  InputLine* input_ = nullptr;
  ConsoleView* console_ = nullptr;
  PreviewLabel* preview_ = nullptr;
  QDockWidget* variablesDock_ = nullptr;
  VariablesPanel* variables_ = nullptr;  // made when first shown
  QDockWidget* plotDock_ = nullptr;      // made when first shown
  PlotPanel* plot_ = nullptr;
  QAction* plotAction_ = nullptr;
  std::vector<std::string> builtIns_;    // the names bound at the start
  bool aboutOpen_ = false;
  Orientation orientation_ = Orientation::Automatic;
  QString stateFile_;

  SessionLog log_;
  QString previous_;
  // How many of the previous session's inputs a stopped Continue ran.
  std::size_t resumeAt_ = 0;
  QMap<Trouble, QString> told_;
  QLabel* troubleNote_ = nullptr;
  QWidget* continueBar_ = nullptr;
  QLabel* continueText_ = nullptr;
  QAction* continueAction_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  // exit and quit: set once one has run, so the input is not logged; while
  // a file replays they are skipped instead, and one that runs all the same
  // is only noted.
  bool quitting_ = false;
  bool replaying_ = false;
  bool quitWhileReplaying_ = false;
};
