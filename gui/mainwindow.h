// SPDX-License-Identifier: MIT
// The calculator's window: the console with its input line and OK button
// above the keypad, and the Help menu's About item.
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>

#include "gui/console.h"
#include "gui/keypad.h"

class QCompleter;
class QDockWidget;
class QLabel;
class QStringListModel;
class QTreeView;
class VariablesModel;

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

  // The longest input the input line takes. A longer paste or drop is
  // refused whole with a message: evaluating a silently cut expression
  // would show a wrong result.
  static constexpr int maxInputLength = 1'000'000;

  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  void applyOrientation(unsigned choice);
  Orientation orientation() const { return orientation_; }

  // Keeps the window's own state in this folder from now on: the input
  // history (after reading the newest entries already there) and whether
  // the Variables panel is shown.
  void setDataFolder(const QString& folder);

  // The plain text of each console entry's outcome, oldest first, and
  // whether it was an error.
  struct Shown {
    QString text;
    bool failed = false;
  };
  const QList<Shown>& shown() const { return shown_; }
  // The entry whose paragraph holds this console position, or -1.
  qsizetype entryAt(const QPoint& viewportPosition) const;

 public slots:
  void on_actionAbout_triggered();

 private slots:
  void evaluate();
  void keypadButtonPressed(Keypad::Button button);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<script::Interpreter> interpreter;
  std::unique_ptr<Ui::MainWindow> ui;
  std::unique_ptr<Ui::Edit> edit;

  bool fitsInInput(const QString& text) const;
  void refuseOverlongInput();
  void inputChanged(const QString& text);
  bool completionEvent(QEvent* event);
  bool consoleEvent(QEvent* event);
  bool inputLineEvent(QEvent* event);
  void showConsoleMenu(const QPoint& viewportPosition, const QPoint& globalPosition);
  void copyConsoleSelection() const;
  void copyNewestResult() const;
  bool selectNumberAt(const QPoint& viewportPosition);
  std::string sourceOf(const QString& typed) const;
  void updatePreview(const QString& typed);
  void updateCompletion();
  void acceptCompletion(const QString& completion);
  void refreshInspector();

  InputHistory history_;
  bool aboutOpen_ = false;
  // The input line as it was before the last change, and its cursor.
  QString acceptedInput_;
  int acceptedCursor_ = 0;
  Orientation orientation_ = Orientation::Automatic;
  QList<Shown> shown_;
  QLabel* preview_ = nullptr;
  QCompleter* completer_ = nullptr;
  QStringListModel* completions_ = nullptr;
  // The word being completed, and the line and cursor when it was offered.
  QString completionPrefix_;
  QString completionText_;
  qsizetype completionCursor_ = 0;
  QDockWidget* inspectorDock_ = nullptr;
  QTreeView* inspectorView_ = nullptr;
  VariablesModel* variables_ = nullptr;
  QString stateFile_;
  // Whether the console shows its end; kept there when the window resizes.
  bool consoleAtEnd_ = true;
};
