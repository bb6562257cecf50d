// SPDX-License-Identifier: MIT
#include "frontend/session.h"

#include <algorithm>
#include <utility>

#include "frontend/builtins.h"
#include "frontend/completion.h"
#include "frontend/replay.h"
#include "script/scanner/chars.h"
#include "script/scanner/encoding.h"

namespace frontend {

Session::Session() { start(); }

Session::~Session() = default;

void Session::start() {
  interpreter_ = std::make_unique<script::Interpreter>();
  // The handler only sets a flag. For a typed input, run while idle, that is quitting_; during a
  // replay it is the flag that replayInput clears before an input and reads after it. It captures
  // this session, so an interpreter handed out by restart() still refers to it.
  interpreter_->setQuitHandler([this] {
    if (state_ == State::Idle) {
      quitting_ = true;
    } else {
      quitWhileReplaying_ = true;
    }
  });
  // Taken before any input runs, so names the user binds later do not count as built in. The sort
  // is what isBuiltIn's binary search relies on.
  builtIns_.clear();
  interpreter_->globalScope().forEachBinding(
      [this](std::string_view name, const script::Value&) { builtIns_.emplace_back(name); });
  std::sort(builtIns_.begin(), builtIns_.end());
}

bool Session::isBuiltIn(std::string_view name) const {
  return std::binary_search(builtIns_.begin(), builtIns_.end(), name);
}

// Hands the old interpreter to the caller, who decides when it is destroyed. Null means a replay
// has not ended yet, and nothing was changed.
std::unique_ptr<script::Interpreter> Session::restart() {
  if (state_ != State::Idle) return nullptr;
  std::unique_ptr<script::Interpreter> old = std::move(interpreter_);
  start();
  transcript_ = Transcript();
  plot_.reset();
  quitting_ = false;
  return old;
}

const Entry* Session::run(std::string_view typed) {
  if (state_ != State::Idle) return nullptr;
  const std::string source = script::toSource(typed);
  Entry entry = entryOf(source, script::evaluateLine(*interpreter_, source));
  // Has to come before the add, which moves the entry and its input away.
  std::string lost = lostText(typed, entry.input);
  transcript_.add(std::move(entry), std::move(lost));
  return &transcript_[transcript_.size() - 1];
}

std::optional<script::Outcome> Session::preview(std::string_view typed) {
  const bool blank = std::all_of(typed.begin(), typed.end(), script::isBlank);
  if (blank || typed.size() > longestPreviewed) return std::nullopt;
  return interpreter_->preview(script::toSource(typed));
}

std::vector<std::string> Session::completions(std::string_view chain, std::string_view prefix) {
  std::vector<std::string> names = completionsOf(*interpreter_, chain, prefix);
  // Sorted before the cut, so that a long list keeps its first names in order and not an arbitrary
  // part.
  std::sort(names.begin(), names.end());
  if (names.size() > mostOffered) names.resize(mostOffered);
  return names;
}

std::string Session::describe(std::string_view chain, std::string_view name) {
  return describeName(*interpreter_, chain, name);
}

std::vector<Offer> Session::offersBefore(std::string_view beforeCursor, std::string& prefix) {
  const CompletionWord word = completionWordBefore(beforeCursor);
  // Set even when nothing is offered, so the caller's prefix is never left from an earlier call.
  prefix = word.prefix;
  std::vector<Offer> offers;
  if (!word.offered) return offers;
  for (const std::string& name : completions(word.chain, word.prefix)) {
    offers.push_back({script::latin1ToUtf8(name), script::latin1ToUtf8(describe(word.chain, name))});
  }
  return offers;
}

bool Session::setPlot(const sessionfile::Plot& plot) {
  if (plot_ == plot) return false;
  plot_ = plot;
  return true;
}

std::string Session::fileText() const {
  std::string text = sessionfile::fileText(transcript_);
  if (plot_) text += sessionfile::plotText(*plot_);
  return text;
}

bool Session::beginReplay(std::vector<sessionfile::Recorded> inputs, std::size_t from, Source source) {
  if (state_ != State::Idle) return false;
  waiting_ = std::move(inputs);
  // A start beyond the end is clamped: from 7 with 5 inputs becomes 5, and the first replay() ends
  // at once, complete and without entries. Inputs before the start stay in the list, so progress
  // counts them as done.
  replayed_ = std::min(from, waiting_.size());
  source_ = std::move(source);
  state_ = State::Replaying;
  // Room for the whole rest at once, not grown piece by piece.
  transcript_.reserveMore(waiting_.size() - replayed_);
  return true;
}

Session::Piece Session::replay(std::size_t most) {
  Piece piece;
  piece.first = transcript_.size();
  // Nothing replays: nothing can have been completed either.
  if (state_ == State::Idle) {
    piece.ended = true;
    return piece;
  }
  if (state_ == State::Replaying) {
    const auto started = std::chrono::steady_clock::now();
    // Taking the smaller of the rest and `most` before adding keeps a huge `most` from
    // overflowing: at 4 of 10 inputs, any `most` from 6 up gives 10.
    const std::size_t last = replayed_ + std::min(waiting_.size() - replayed_, most);
    while (replayed_ < last) {
      const sessionfile::Recorded& recorded = waiting_[replayed_++];
      Entry entry = replayInput(*interpreter_, recorded, quitWhileReplaying_);
      std::string lost = entry.skipped ? std::string() : lostText(recorded.input, entry.input);
      transcript_.add(std::move(entry), std::move(lost));
      // Looked at only after an input has run, so a piece with any allowance gets at least one
      // input further, and one slow input can exceed the time.
      if (std::chrono::steady_clock::now() - started >= pieceTime) break;
    }
  }
  piece.done = replayed_;
  piece.total = waiting_.size();
  piece.complete = replayed_ == waiting_.size();
  // After stop() the next call runs no input and ends here, with `complete` false if inputs
  // remain. The counts are read before the reset below clears them.
  piece.ended = piece.complete || state_ == State::Stopping;
  if (piece.ended) {
    state_ = State::Idle;
    waiting_.clear();
    waiting_.shrink_to_fit();
    replayed_ = 0;
  }
  return piece;
}

void Session::stop() {
  // Only marks the replay: the session stays busy, and run() and restart() refuse, until replay()
  // is called once more.
  if (state_ == State::Replaying) state_ = State::Stopping;
}

}  // namespace frontend
