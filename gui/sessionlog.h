// SPDX-License-Identifier: MIT
// The window's session as it goes: every input and what it showed, appended
// to a session file in the data folder as soon as it is shown, so that the
// next start can offer to continue it, even after a crash or a kill. Each
// window keeps a log of its own, locked while the window is open.
#pragma once

#include <QFile>
#include <QLockFile>
#include <QString>
#include <memory>

#include "gui/sessionfile.h"

class SessionLog {
 public:
  // How many ended sessions are kept for continuing; older ones go.
  static constexpr qsizetype kept = 10;

  // Starts a new log in `folder`'s "sessions" folder; false when it cannot
  // be written (the session then simply is not kept).
  bool start(const QString& folder);
  // Appends inputs and their outputs.
  void append(const QList<session::Entry>& entries);
  QString path() const { return file_.fileName(); }

  // The newest log of a session that has ended (no window holds it) and
  // that has at least one input; empty when there is none.
  static QString previous(const QString& folder);
  // Removes an ended session's log, once it has been continued.
  static void forget(const QString& path);

 private:
  QFile file_;
  std::unique_ptr<QLockFile> lock_;
};
