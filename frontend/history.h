// SPDX-License-Identifier: MIT
// The input history file that every front end keeps, shared by the windows
// and terminals running at once: each input is appended as it is made, and
// compacting the file keeps the newest inputs of all of them. One input a
// line, UTF-8, with backslashes, line feeds and carriage returns escaped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/historywalk.h"

namespace frontend {

class HistoryFile {
 public:
  // How many inputs the file keeps: as many as a session walks.
  static constexpr std::size_t capacity = HistoryWalk::capacity;

  explicit HistoryFile(std::string path) : path_(std::move(path)) {}

  // The newest inputs in the file, oldest first. A missing or unreadable
  // file has none, and a line left torn by a write that failed part-way is
  // not one. Also reads the terminal line editor's own format, which
  // earlier versions wrote.
  std::vector<std::string> read();
  // Adds one input at the end of the file, whole or not at all, in one
  // short write under the file's lock; compacts the file once it has grown
  // to twice its capacity. False when the input could not be saved (a full
  // disk, a file that cannot be written): it is then only in memory.
  bool append(std::string_view input);

  // One input as one line, and back.
  static std::string encode(std::string_view input);
  static std::string decode(std::string_view line);

 private:
  void compact();

  std::string path_;
  // Lines in the file as far as this session knows: those it read and those
  // it wrote since. Other sessions' lines are found when it compacts.
  std::size_t linesKnown_ = 0;
  bool inEditorFormat_ = false;
};

}  // namespace frontend
