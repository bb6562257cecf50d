// SPDX-License-Identifier: MIT
// The session's files in the window: opening, saving, exporting, the log
// that keeps the session (and its plot) as it goes, the sessions left
// since the last start (offered on the bar above the console) and
// continuing them, dropped files, and starting afresh. Opening a file or
// continuing a session replays its inputs into the session, in pieces,
// with a progress dialog that can stop it when it takes long. The File
// menu that asks for these is FileMenu.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "frontend/sessionexport.h"
#include "frontend/session.h"
#include "frontend/sessionfile.h"
#include "gui/session/previoussessions.h"
#include "gui/session/sessionlog.h"

namespace frontend {
class KeptSession;
}

class ContinueBar;
class QElapsedTimer;
class QMimeData;
class QProgressDialog;
class QWidget;
class Session;

class SessionFiles : public QObject {
  Q_OBJECT

 public:
  // Dialogs and messages show over `window`.
  SessionFiles(Session& session, QWidget* window);
  ~SessionFiles() override;

  // The bar above the console that offers the sessions left since the last
  // start; hidden until there is one.
  QWidget* continueBar() const;

  // Keeps the session in `folder` from now on, and offers the sessions that
  // ended there (or continues the newest, when the user asked for that and
  // no other window is open); `stateFile` keeps the recent files and that
  // choice.
  void keepIn(const QString& folder, const QString& stateFile);

  // Each returns why it failed, or nothing. Opening runs the file's inputs
  // in the session, each shown as if typed.
  QString openSession(const QString& path);
  QString saveSession(const QString& path);
  // As a web page, Markdown or plain text, by the file name's extension,
  // or as `format` says.
  QString exportSession(const QString& path) const;
  QString exportSession(const QString& path, frontend::ExportFormat format) const;
  // The logs of the sessions that ended in the folder (no window holds
  // them), newest first: each can be continued here.
  QStringList previousSessions() const;
  // The one Continue on the bar runs: the one chosen there, or the one a
  // stopped Continue goes on with; empty when there is none.
  QString previousSession() const;
  QString continuePreviousSession();
  // Runs the inputs of an ended session's log again here, and its plot; a
  // Continue that was stopped goes on where it stopped.
  QString continueSession(const QString& log);
  // A fresh session in this window, as a new window would start; the one
  // left is offered with the others.
  void newSession();
  // The sessions offered, as last looked for; looking again.
  const std::vector<PreviousSessions::Ended>& offered() const { return offered_.all(); }
  void findOffered();
  // Whether a start continues the newest ended session without asking.
  bool continuesAtStart() const;
  void setContinuesAtStart(bool continues);
  // The session files opened or saved last, newest first.
  QStringList recentFiles() const;
  // Where the window keeps its state; empty until keepIn().
  QString dataFolder() const { return dataFolder_; }
  // Opens a file the user chose (a dialog, Open Recent, a drop, the command
  // line), and says so when it cannot; nothing for an empty path.
  void openAndReport(const QString& path);
  // Continues the ended session `log` and says when it cannot; typing goes
  // on in the input either way.
  void continueAndReport(const QString& log);

  // How long a replay runs before it shows its progress (with Stop); half
  // a second unless set.
  void setProgressDelay(qint64 milliseconds) { progressDelay_ = milliseconds; }

  // Dropped files: whether any is a session file, and opening each.
  bool accepts(const QMimeData* mime) const;
  void openDropped(const QMimeData* mime);
  // Says what went wrong, over the window.
  void report(const QString& message);

 signals:
  // Whether everything so far is in the session's log (false while a full
  // disk holds part of it back).
  void logKept(bool kept);
  // An action of the menu or the bar is done: typing goes on in the input.
  void finished();
  // Whether any ended session is offered now.
  void offeredChanged(bool any);
  void continuesAtStartChanged(bool continues);

 private:
  std::unique_ptr<QProgressDialog> progressDialog() const;
  std::unique_ptr<QProgressDialog> progressWhileReading(const QString& path) const;
  frontend::Session::Piece replay(const QElapsedTimer& running, std::unique_ptr<QProgressDialog> progress);
  void startLog();
  void rememberRecent(const QString& path);

  Session& session_;
  QWidget* window_;
  QString dataFolder_;
  QString stateFile_;
  // The session's logs, and the session kept in them.
  std::unique_ptr<frontend::LogFolder> store_;
  std::unique_ptr<frontend::KeptSession> kept_;
  PreviousSessions offered_;
  // How many inputs of the session a stopped Continue goes on with were
  // taken out of it by earlier Continues, for telling how far it is.
  std::size_t takenBefore_ = 0;
  qint64 progressDelay_ = 500;
  ContinueBar* continueBar_;
};
