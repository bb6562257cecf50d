// SPDX-License-Identifier: MIT
// The window's session as it goes: every input and what it showed, appended
// to a session file in the data folder as soon as it is shown, so that the
// next start can offer to continue it, even after a crash or a kill. Each
// window keeps a log of its own, locked while the window is open.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "frontend/file.h"
#include "frontend/transcript.h"
#include "gui/session/sessionfile.h"

class SessionLog {
 public:
  // How many ended sessions are kept for continuing; older ones go.
  static constexpr qsizetype kept = 10;

  // Starts a new log in `folder`'s "sessions" folder; false when it cannot
  // be written (the session then simply is not kept).
  bool start(const QString& folder);
  // Appends the transcript's entries from `first` on (inputs and outputs),
  // each append whole or not at all.
  // What cannot be written (a full disk) is kept and written first with the
  // next append, so the log never holds a torn line and, once there is
  // room, misses nothing. False while something is left unwritten.
  bool append(const frontend::Transcript& transcript, std::size_t first);
  // Appends lines of the session file's own (a plot), by the same rule.
  bool appendText(const std::string& text);
  // Whether everything appended so far is in the file.
  bool complete() const { return unwritten_.empty(); }
  QString path() const { return path_; }

  // Locks the ended session `from` for this window, to continue it: no
  // other window offers or continues it while this one is open or until
  // it is continued. False when another window holds it.
  bool hold(const QString& from);
  // Notes that this log is taking in the ended session `from` (a Continue
  // under way): until this log holds all of it, a next start offers `from`,
  // which is complete, rather than this log.
  void continuing(const QString& from);
  // The Continue is done: `from` goes as soon as this log holds all of it
  // (at once, unless a full disk holds part of it back).
  void continued(const QString& from);

  // A session that has ended (no window holds its log), with at least one
  // input, that no unfinished Continue took only part of: one to offer.
  struct Ended {
    QString path;
    QDateTime when;
    qint64 size = 0;
  };
  // Those in `folder`, newest first.
  static std::vector<Ended> ended(const QString& folder);
  // Where the logs of the data folder `folder` are.
  static QString sessionsFolder(const QString& folder);
  // Removes an ended session's log.
  static void forget(const QString& path);
  // Whether another window keeps its session in `folder` now.
  static bool anotherWindowIn(const QString& folder);

 private:
  void finishContinuing();

  frontend::File file_;
  std::unique_ptr<frontend::FileLock> lock_;
  QString path_;
  std::string unwritten_;
  // A continued session's log that goes once this one is complete.
  QString continued_;
  // The lock on the ended log this window is continuing.
  std::unique_ptr<frontend::FileLock> continuedLock_;
  QString continuedLockPath_;
};
