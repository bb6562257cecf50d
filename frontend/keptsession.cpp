// SPDX-License-Identifier: MIT
#include "frontend/keptsession.h"

#include <utility>

namespace frontend {

KeptSession::KeptSession(Session& session, LogStore* store) : session_(session), store_(store) {}

KeptSession::~KeptSession() = default;

bool KeptSession::start() {
  keeper_.reset();
  keptPlot_.reset();
  if (store_ == nullptr) return false;
  auto keeper = std::make_unique<SessionKeeper>(*store_);
  if (!keeper->start()) return false;
  keeper_ = std::move(keeper);
  return true;
}

std::string KeptSession::logId() const { return keeper_ != nullptr ? keeper_->id() : std::string(); }

bool KeptSession::complete() const { return keeper_ == nullptr || keeper_->complete(); }

bool KeptSession::keep(std::size_t first) {
  if (keeper_ == nullptr || session_.quitting()) return complete();
  return keeper_->append(sessionfile::entriesText(session_.transcript(), first));
}

// The plot goes into the log each time it differs from the one the log
// holds last: the last one written is the one that comes back.
bool KeptSession::keepPlot() {
  if (keeper_ == nullptr || !session_.plot() || session_.plot() == keptPlot_) return complete();
  keptPlot_ = session_.plot();
  return keeper_->append(sessionfile::plotText(*keptPlot_));
}

KeptSession::Refusal KeptSession::beginContinue(const std::string& id, std::string_view mark) {
  if (!session_.idle()) return {Refusal::Why::Replaying};
  // Another front end may have continued it since it was offered.
  if (store_ == nullptr || !store_->exists(id)) return {Refusal::Why::Gone};
  if (keeper_ != nullptr && !keeper_->hold(id)) return {Refusal::Why::Held};
  const std::optional<std::string> text = store_->read(id);
  if (!text) return {Refusal::Why::Gone};
  sessionfile::Opened opened = sessionfile::open(sessionfile::withoutTornLine(*text), id, true);
  if (!opened.refusal.empty()) return {Refusal::Why::Unreadable, opened.refusal};
  // Until this log holds all of it, the ended session stays, and is what
  // is offered should this front end end.
  if (keeper_ != nullptr) keeper_->continuing(id);
  // Inputs a stopped Continue ran that the ended session still holds are
  // not run again; the mark is made once, at the first Continue.
  const std::size_t from = keeper_ != nullptr ? keeper_->alreadyHere(id) : id == stoppedIn_ ? stoppedAt_ : 0;
  if (id != stoppedIn_) session_.mark(std::string(mark));
  continuing_ = id;
  replayedPlot_ = std::move(opened.plot);
  session_.beginReplay(std::move(opened.inputs), from, {Session::Source::Kind::Log, id});
  return {};
}

KeptSession::Refusal KeptSession::beginOpen(std::string_view bytes, std::string_view name, std::string_view mark) {
  return beginOpen(sessionfile::open(bytes, name), name, mark);
}

KeptSession::Refusal KeptSession::beginOpen(sessionfile::Opened opened, std::string_view name, std::string_view mark) {
  if (!session_.idle()) return {Refusal::Why::Replaying};
  if (!opened.refusal.empty()) return {Refusal::Why::Unreadable, opened.refusal};
  session_.mark(std::string(mark));
  continuing_.clear();
  replayedPlot_ = std::move(opened.plot);
  session_.beginReplay(std::move(opened.inputs), 0, {Session::Source::Kind::File, std::string(name)});
  return {};
}

void KeptSession::replayEnded(const Session::Piece& last) {
  if (!last.ended || continuing_.empty()) return;
  const std::string id = std::exchange(continuing_, std::string());
  stoppedIn_ = last.complete ? std::string() : id;
  stoppedAt_ = last.done;
  if (keeper_ == nullptr) return;
  if (last.complete) {
    keeper_->continued(id);
  } else {
    keeper_->stopped(id, last.done);
  }
}

std::optional<std::string> KeptSession::stoppedContinue() const {
  return stoppedIn_.empty() ? std::nullopt : std::optional<std::string>(stoppedIn_);
}

KeptSession::Restart KeptSession::restart(bool evenIfUnkept, const std::function<void()>& restartSession) {
  if (!session_.idle()) return Restart::Replaying;
  // What the store refused is kept in memory only: starting afresh would
  // lose it. Tried once more first.
  if (!evenIfUnkept && !complete() && !keeper_->append({})) return Restart::Unkept;
  if (restartSession) {
    restartSession();
  } else {
    session_.restart();
  }
  replayedPlot_.reset();
  stoppedIn_.clear();
  start();
  return Restart::Done;
}

}  // namespace frontend
