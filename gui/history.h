// SPDX-License-Identifier: MIT
// The input history: earlier inputs walked with Up and Down, and kept in a
// file between sessions.
#pragma once

#include <QString>
#include <QStringList>

// Earlier inputs, walked with Up (older) and Down (newer) as shells do: Up
// from a half-typed line keeps it as the draft, and Down past the newest
// entry brings the draft back.
class InputHistory {
 public:
  // How many inputs are kept, in memory and in the file.
  static constexpr qsizetype capacity = 1000;

  void add(const QString& input);
  // The entry older than the one shown, or `current` itself when there is
  // none; `current` is what the input line holds now.
  QString older(const QString& current);
  QString newer(const QString& current);
  const QStringList& entries() const { return entries_; }

  // Keeps the history in a UTF-8 text file, one input a line: reads the
  // newest entries from its end (in front of those added so far) and from
  // then on appends each added input. A file that cannot be read or written
  // leaves the history in memory only.
  void attachFile(const QString& path);

  // One input as one line of the file: backslashes, line feeds and carriage
  // returns are escaped, so that an input with line breaks comes back whole.
  static QString encodeLine(const QString& input);
  static QString decodeLine(const QString& line);

 private:
  void append(const QString& input);
  void compact();

  QStringList entries_;
  qsizetype position_ = 0;  // entries_.size() means "below the newest"
  QString draft_;
  QString path_;
  qsizetype linesInFile_ = 0;
};
