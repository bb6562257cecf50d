// SPDX-License-Identifier: MIT
// The input history: earlier inputs walked with Up and Down, and kept in a
// file between sessions.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "frontend/history.h"
#include "frontend/historywalk.h"

// The window's history: the shared walk (frontend::HistoryWalk), its
// inputs appended to the history file that the other windows and the
// terminal's sessions share.
class InputHistory {
 public:
  static constexpr qsizetype capacity = qsizetype(frontend::HistoryWalk::capacity);
  static constexpr qsizetype longestSaved = qsizetype(frontend::HistoryWalk::longestSaved);
  static constexpr qsizetype mostBytes = qsizetype(frontend::HistoryWalk::mostBytes);

  // Adds an input; false when it could not be saved in the file (a full
  // disk): it is then kept in memory only.
  bool add(const QString& input);
  // The entry older than the one shown, or `current` itself when there is
  // none; `current` is what the input line holds now.
  QString older(const QString& current) { return QString::fromStdString(walk_.older(current.toStdString())); }
  QString newer(const QString& current) { return QString::fromStdString(walk_.newer(current.toStdString())); }
  QStringList entries() const;

  // Keeps the history in a file shared with the other windows and the
  // terminal's sessions: reads the newest entries from it (in front of
  // those added so far) and from then on appends each added input. A file
  // that cannot be read or written leaves the history in memory only.
  void attachFile(const QString& path);

 private:
  frontend::HistoryWalk walk_;
  std::optional<frontend::HistoryFile> file_;
};
