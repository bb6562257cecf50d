// SPDX-License-Identifier: MIT
// The session's files in the window: the File menu (open, open recent,
// save, export, continue the previous session), the bar that offers the
// previous session, dropped files, and the log that keeps the session as it
// goes. Opening a file replays its inputs into the session, in pieces, with
// a progress dialog that can stop it when it takes long.
#pragma once

#include <QObject>
#include <QString>
#include <vector>

#include "frontend/sessionexport.h"
#include "frontend/sessionfile.h"
#include "gui/session/sessionlog.h"

class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QWidget;
class Session;

class SessionFiles : public QObject {
  Q_OBJECT

 public:
  // Dialogs and messages show over `window`.
  SessionFiles(Session& session, QWidget* window);
  ~SessionFiles() override;

  // The File menu, made once.
  QMenu* createMenu();
  // The bar above the console that offers the previous session; hidden
  // until there is one.
  QWidget* continueBar() const { return continueBar_; }

  // Keeps the session in `folder` from now on, and offers the session that
  // ended last there; `stateFile` keeps the recent files.
  void keepIn(const QString& folder, const QString& stateFile);

  // Each returns why it failed, or nothing. Opening runs the file's inputs
  // in the session, each shown as if typed.
  QString openSession(const QString& path);
  QString saveSession(const QString& path);
  // As a web page, Markdown or plain text, by the file name's extension,
  // or as `format` says.
  QString exportSession(const QString& path) const;
  QString exportSession(const QString& path, frontend::ExportFormat format) const;
  // The log of the session that ended last, which Continue runs again
  // here; empty when there is none.
  QString previousSession() const { return previous_; }
  QString continuePreviousSession();
  // Opens a file the user chose (a dialog, Open Recent, a drop, the command
  // line), and says so when it cannot; nothing for an empty path.
  void openAndReport(const QString& path);

  // How long a replay runs before it shows its progress (with Stop); half
  // a second unless set.
  void setProgressDelay(qint64 milliseconds) { progressDelay_ = milliseconds; }

  // Dropped files: whether any is a session file, and opening each.
  bool accepts(const QMimeData* mime) const;
  void openDropped(const QMimeData* mime);

 signals:
  // Whether everything so far is in the session's log (false while a full
  // disk holds part of it back).
  void logKept(bool kept);
  // An action of the menu or the bar is done: typing goes on in the input.
  void finished();

 private:
  void createContinueBar();
  std::size_t replay(const std::vector<frontend::sessionfile::Recorded>& inputs, std::size_t from = 0);
  void logFrom(std::size_t first);
  void rememberRecent(const QString& path);
  void fillRecentMenu();
  QString folder() const;
  void report(const QString& message);

  Session& session_;
  QWidget* window_;
  QString stateFile_;
  SessionLog log_;
  QString previous_;
  // How many of the previous session's inputs a stopped Continue ran.
  std::size_t resumeAt_ = 0;
  qint64 progressDelay_ = 500;
  QWidget* continueBar_ = nullptr;
  QLabel* continueText_ = nullptr;
  QAction* continueAction_ = nullptr;
  QMenu* recentMenu_ = nullptr;
};
