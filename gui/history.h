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
  // The longest input kept in the file. A longer one (a long paste) is
  // walked in the session that made it only: a thousand inputs of the
  // window's million characters each would make a file of gigabytes.
  static constexpr qsizetype longestSaved = 10'000;
  // The characters of all entries kept in memory, at most; the oldest go
  // first when long inputs fill it.
  static constexpr qsizetype mostCharacters = 16 << 20;

  void add(const QString& input);
  // The entry older than the one shown, or `current` itself when there is
  // none; `current` is what the input line holds now.
  QString older(const QString& current);
  QString newer(const QString& current);
  const QStringList& entries() const { return entries_; }

  // Keeps the history in a UTF-8 text file, one input a line: reads the
  // newest entries from its end (in front of those added so far) and from
  // then on appends each added input. Several windows may share the file:
  // each appends its own inputs, and compacting the file keeps the newest
  // entries of all of them. A file that cannot be read or written leaves
  // the history in memory only.
  void attachFile(const QString& path);

  // One input as one line of the file: backslashes, line feeds and carriage
  // returns are escaped, so that an input with line breaks comes back whole.
  static QString encodeLine(const QString& input);
  static QString decodeLine(const QString& line);

 private:
  void keep(const QString& input);
  void append(const QString& input);
  void compact();

  QStringList entries_;
  qsizetype characters_ = 0;  // in entries_
  qsizetype position_ = 0;    // entries_.size() means "below the newest"
  QString draft_;
  QString path_;
  // Lines in the file as far as this window knows: those it read and those
  // it wrote since. Other windows' lines are found when it compacts.
  qsizetype linesInFile_ = 0;
};
