// SPDX-License-Identifier: MIT
// The input history as the user walks it, for every front end that keeps
// one itself (the window, the page): which inputs are kept, how many, and
// how Up and Down move through them. Texts are UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

// Earlier inputs, walked with Up (older) and Down (newer) as shells do: Up
// from a half-typed line keeps it as the draft, and Down past the newest
// entry brings the draft back.
class HistoryWalk {
 public:
  // How many inputs are kept.
  static constexpr std::size_t capacity = 1000;
  // The longest input kept between sessions, in bytes; a longer one (a long
  // paste) is walked in the session that made it only, since a thousand
  // inputs of a million characters each would fill gigabytes.
  static constexpr std::size_t longestSaved = 10'000;
  // The bytes of all entries kept, at most; the oldest go first when long
  // inputs fill it.
  static constexpr std::size_t mostBytes = std::size_t{16} << 20;

  // Whether `input` becomes an entry: not when it is empty or the same as
  // the newest one. Walking starts again below the newest either way.
  bool add(std::string_view input);
  // Entries made elsewhere (a file, the browser's storage), put in front of
  // those added so far.
  void prepend(std::vector<std::string> older);
  // The entry older than the one shown, or `current` itself when there is
  // none; `current` is what the input line holds now.
  std::string older(std::string_view current);
  std::string newer(std::string_view current);
  // Whether an entry is kept between sessions.
  static bool saved(std::string_view input) { return input.size() <= longestSaved; }

  const std::vector<std::string>& entries() const { return entries_; }

 private:
  void trim();

  std::vector<std::string> entries_;
  std::size_t bytes_ = 0;     // in entries_
  std::size_t position_ = 0;  // entries_.size() means "below the newest"
  std::string draft_;
};

}  // namespace frontend
