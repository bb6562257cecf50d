// SPDX-License-Identifier: MIT
#include "frontend/historywalk.h"

#include <utility>

namespace frontend {

bool HistoryWalk::add(std::string_view input) {
  const bool kept = !input.empty() && (entries_.empty() || entries_.back() != input);
  if (kept) {
    entries_.emplace_back(input);
    bytes_ += input.size();
    trim();
  }
  // Taken after trim(), which may have shortened entries_.
  position_ = entries_.size();
  draft_.clear();
  return kept;
}

void HistoryWalk::prepend(std::vector<std::string> older) {
  // bytes_ already covers what entries_ holds, so only the older ones are added.
  for (const std::string& entry : older) bytes_ += entry.size();
  older.insert(older.end(), std::make_move_iterator(entries_.begin()), std::make_move_iterator(entries_.end()));
  entries_ = std::move(older);
  trim();
  position_ = entries_.size();
}

// The newest `capacity` entries, within `mostBytes`; the newest one always.
void HistoryWalk::trim() {
  std::size_t first = 0;
  std::size_t bytes = bytes_;
  // With 1,001 short entries, first stops at 1, leaving 1,000; the "> 1" test spares a last entry
  // that alone exceeds mostBytes.
  while (entries_.size() - first > 1 && (entries_.size() - first > capacity || bytes > mostBytes)) {
    bytes -= entries_[first++].size();
  }
  entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(first));
  bytes_ = bytes;
}

std::string HistoryWalk::older(std::string_view current) {
  if (position_ == 0) return std::string(current);
  // Saved only when leaving the bottom, so edits made to a recalled entry never overwrite the
  // draft.
  if (position_ == entries_.size()) draft_ = current;
  --position_;
  return entries_[position_];
}

std::string HistoryWalk::newer(std::string_view current) {
  if (position_ >= entries_.size()) return std::string(current);
  ++position_;
  // With three entries, stepping from position 2 to 3 passes the newest and returns the draft.
  return position_ < entries_.size() ? entries_[position_] : draft_;
}

}  // namespace frontend
