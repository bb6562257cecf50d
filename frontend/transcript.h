// SPDX-License-Identifier: MIT
// The session as data: each input as it ran and what was shown for it, in
// the order they ran. The console draws it; the session log, Save and
// Export write it out.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "script/interpreter/interpreter.h"

namespace frontend {

// One entry, its texts in UTF-8.
struct Entry {
  // The input, without its line feed.
  std::string input;
  // The result or the error text, without the line feed that ends some
  // error texts; nothing for a skipped input.
  std::string output;
  bool failed = false;
  // For an input replayed from a file: what was recorded when this run
  // showed something else ("was: 3"), or why it was not run.
  std::string note = {};
  // Not run (exit or quit in a replayed file): shown with its note alone,
  // and never written to a session file.
  bool skipped = false;
};

// The entry of an input that ran: `source` is the engine's text of the
// input (without its line feed), `outcome` what evaluating it gave.
Entry entryOf(std::string_view source, const script::Outcome& outcome);
// What a file keeps of an input typed or read as `typed` (UTF-8) whose
// entry shows `input`: the typed text where the engine's text lost part of
// it (a character that its Latin-1 has not, shown as "?"), else nothing
// (the entry's input is kept).
std::string lostText(std::string_view typed, std::string_view input);

// Whether replaying an input that gave `now` shows what a session file
// recorded for it (UTF-8). A failure compares by its message: the line
// numbers count the inputs of the session that replays it.
bool sameOutcome(const script::Outcome& now, std::string_view recorded);

// A note between entries that says where the ones after it came from
// ("Opened budget.calc"): exports show it, the console does not.
struct Mark {
  // The number of entries before it.
  std::size_t at;
  std::string text;
};

class Transcript {
 public:
  // Adds an entry; `typed` is what files keep of its input when that is
  // not its input as shown (see lostText).
  void add(Entry entry, std::string typed = {}) {
    if (!typed.empty()) typed_.emplace(entries_.size(), std::move(typed));
    entries_.push_back(std::move(entry));
  }
  // What a session file keeps of the `i`th entry's input.
  const std::string& kept(std::size_t i) const {
    if (typed_.empty()) return entries_[i].input;
    const auto typed = typed_.find(i);
    return typed == typed_.end() ? entries_[i].input : typed->second;
  }
  void mark(std::string text) { marks_.push_back({entries_.size(), std::move(text)}); }
  const std::vector<Mark>& marks() const { return marks_; }
  // Makes room for `more` entries at once: a replay adds up to millions.
  // The room at least doubles when it grows, so that a replay making room
  // piece by piece moves the entries a few times, not once a piece.
  void reserveMore(std::size_t more) {
    const std::size_t wanted = entries_.size() + more;
    if (wanted > entries_.capacity()) entries_.reserve(std::max(wanted, 2 * entries_.capacity()));
  }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const Entry& operator[](std::size_t i) const { return entries_[i]; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  // The newest entry that shows a result (not an error, not skipped), or
  // null when there is none.
  const Entry* newestResult() const;

 private:
  std::vector<Entry> entries_;
  std::vector<Mark> marks_;
  // The few inputs whose shown text lost part of what was typed, by entry:
  // kept aside, so that every other entry carries nothing for it.
  std::map<std::size_t, std::string> typed_;
};

}  // namespace frontend
