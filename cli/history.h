// SPDX-License-Identifier: MIT
// The terminal's input history file, shared by the sessions running at once:
// each input is appended as it is made, and compacting the file keeps the
// newest inputs of all of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

class HistoryFile {
 public:
  // How many inputs the file keeps.
  static constexpr std::size_t capacity = 1000;
  // The longest input kept in the file, in bytes; a longer one (a long
  // paste) is recalled in its own session only.
  static constexpr std::size_t longestSaved = 10'000;

  explicit HistoryFile(std::string path) : path_(std::move(path)) {}

  // The newest inputs in the file, oldest first. A missing or unreadable
  // file has none. Also reads the line editor's own format, which earlier
  // versions wrote.
  std::vector<std::string> read();
  // Adds one input at the end of the file, in one short write under the
  // file's lock; compacts the file once it has grown to twice its capacity.
  // A file that cannot be written is left alone.
  void append(std::string_view input);

  // One input as one line: backslashes, line feeds and carriage returns are
  // escaped.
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

}  // namespace cli
