// SPDX-License-Identifier: MIT
// The input history: earlier inputs walked with Up and Down, and kept in a
// file between sessions.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "frontend/history.h"

// Earlier inputs, walked with Up (older) and Down (newer) as shells do: Up
// from a half-typed line keeps it as the draft, and Down past the newest
// entry brings the draft back.
class InputHistory {
 public:
  // How many inputs are kept, in memory and in the file.
  static constexpr qsizetype capacity = frontend::HistoryFile::capacity;
  // The longest input kept in the file, in characters; a longer one is
  // walked in the session that made it only.
  static constexpr qsizetype longestSaved = frontend::HistoryFile::longestSaved;
  // The characters of all entries kept in memory, at most; the oldest go
  // first when long inputs fill it.
  static constexpr qsizetype mostCharacters = 16 << 20;

  // Adds an input; false when it could not be saved in the file (a full
  // disk): it is then kept in memory only.
  bool add(const QString& input);
  // The entry older than the one shown, or `current` itself when there is
  // none; `current` is what the input line holds now.
  QString older(const QString& current);
  QString newer(const QString& current);
  const QStringList& entries() const { return entries_; }

  // Keeps the history in a file shared with the other windows and the
  // terminal's sessions: reads the newest entries from it (in front of
  // those added so far) and from then on appends each added input. A file
  // that cannot be read or written leaves the history in memory only.
  void attachFile(const QString& path);

 private:
  void keep(const QString& input);

  QStringList entries_;
  qsizetype characters_ = 0;  // in entries_
  qsizetype position_ = 0;    // entries_.size() means "below the newest"
  QString draft_;
  std::optional<frontend::HistoryFile> file_;
};
