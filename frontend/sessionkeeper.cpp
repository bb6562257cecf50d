// SPDX-License-Identifier: MIT
#include "frontend/sessionkeeper.h"

#include <charconv>
#include <utility>

#include "frontend/sessionfile.h"

namespace frontend {
namespace {

// The note beside a log taking in an ended session: that session's id,
// then how long this log was when the Continue began, on a line of its
// own (notes of older versions have the id alone).
struct Note {
  std::string from;
  std::optional<std::size_t> offset;
};

std::string noteText(const std::string& from, std::size_t offset) { return from + '\n' + std::to_string(offset); }

Note noteOf(std::string_view text) {
  const std::size_t feed = text.find('\n');
  Note note{std::string(text.substr(0, feed)), std::nullopt};
  if (feed == std::string_view::npos) return note;
  const std::string_view digits = text.substr(feed + 1);
  std::size_t offset = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), offset);
  if (error == std::errc() && end == digits.data() + digits.size()) note.offset = offset;
  return note;
}

// A log without its first `done` inputs: the rest, with the plot.
std::string restOf(std::string_view text, std::size_t done) {
  text = sessionfile::withoutTornLine(text);
  const std::vector<sessionfile::Recorded> inputs = sessionfile::parse(text);
  std::string rest = std::string(sessionfile::firstLine) + '\n';
  for (std::size_t i = done; i < inputs.size(); ++i) {
    sessionfile::appendEntry(rest, inputs[i].input, inputs[i].output.value_or(std::string()));
  }
  if (const std::optional<sessionfile::Plot> plot = sessionfile::plotIn(text)) rest += sessionfile::plotText(*plot);
  return rest;
}

}  // namespace

SessionKeeper::SessionKeeper(LogStore& store) : store_(store) {}

SessionKeeper::~SessionKeeper() = default;

bool SessionKeeper::hasInputs(const LogStore::Listed& log) {
  // More than the first line and its line feed.
  return log.size > std::int64_t(sizeof(sessionfile::firstLine));
}

bool SessionKeeper::start() {
  // Ended sessions beyond the newest few, and those that never had an
  // input, are not worth offering.
  std::size_t endedSeen = 0;
  for (const LogStore::Listed& log : store_.list()) {
    if (store_.held(log.id)) continue;
    if (!hasInputs(log) || ++endedSeen > kept) store_.remove(log.id);
  }
  // Locked before it is made, so that no other front end's sweep takes it
  // for an ended session without an input.
  id_ = store_.newId();
  lock_ = store_.lock(id_);
  const std::string first = std::string(sessionfile::firstLine) + '\n';
  if (lock_ == nullptr || !store_.append(id_, first)) {
    lock_.reset();
    store_.remove(id_);
    id_.clear();
    return false;
  }
  size_ = first.size();
  return true;
}

bool SessionKeeper::append(std::string_view text) {
  if (!started()) return false;
  size_ += text.size();
  // Written at once, so that a kill right after loses nothing; after what
  // the store refused before.
  if (unwritten_.empty()) {
    if (!text.empty() && !store_.append(id_, text)) unwritten_ = text;
  } else {
    unwritten_ += text;
    if (store_.append(id_, unwritten_)) unwritten_.clear();
  }
  finish();
  return complete();
}

bool SessionKeeper::hold(const std::string& from) {
  if (heldLock_ != nullptr && held_ == from) return true;
  // What is to become of a session held before waits for this log.
  if (then_ != Then::Nothing) return false;
  std::unique_ptr<LogStore::Lock> lock = store_.lock(from);
  if (lock == nullptr) return false;
  held_ = from;
  heldLock_ = std::move(lock);
  return true;
}

void SessionKeeper::continuing(const std::string& from) {
  if (started()) store_.writeNote(id_, noteText(from, size_));
}

void SessionKeeper::continued(const std::string& from) {
  if (from != held_) return;
  then_ = Then::Remove;
  finish();
}

void SessionKeeper::stopped(const std::string& from, std::size_t done) {
  if (from != held_) return;
  then_ = Then::KeepRest;
  done_ = done;
  finish();
}

std::size_t SessionKeeper::alreadyHere(const std::string& from) const {
  return then_ == Then::KeepRest && held_ == from ? done_ : 0;
}

// Carries out what waits for this log to hold everything: without a log
// of its own, this front end holds the inputs in memory only, and the
// continued session stays as it was, to be offered again.
void SessionKeeper::finish() {
  if (then_ == Then::Nothing || !complete()) return;
  if (started() && then_ == Then::Remove) {
    // Parts that killed Continues copied of it are taken out while it is
    // there to tell them apart by.
    for (const LogStore::Listed& log : store_.list()) {
      if (log.id == id_ || log.id == held_ || store_.held(log.id)) continue;
      if (const std::optional<std::string> note = store_.note(log.id); note && noteOf(*note).from == held_) {
        recover(store_, log.id);
      }
    }
    store_.remove(held_);
    store_.removeNote(id_);
  } else if (started() && then_ == Then::KeepRest) {
    // The note goes first: should this end between the two, both logs are
    // offered, the first part twice, and nothing is lost.
    store_.removeNote(id_);
    if (const std::optional<std::string> text = store_.read(held_)) store_.replace(held_, restOf(*text, done_));
  }
  then_ = Then::Nothing;
  heldLock_.reset();
  held_.clear();
}

// A log that a killed Continue was copying `from` into: the copied part
// goes while `from` is still there (it holds all of it), the note once
// `from` has gone (the Continue had finished).
void SessionKeeper::recover(LogStore& store, const std::string& id) {
  const std::optional<std::string> text = store.note(id);
  if (!text) return;
  const Note note = noteOf(*text);
  if (!store.exists(note.from)) {
    store.removeNote(id);
    return;
  }
  // A note without the length leaves the log hidden while `from` is there.
  if (!note.offset) return;
  const std::unique_ptr<LogStore::Lock> lock = store.lock(id);
  if (lock == nullptr) return;
  const std::optional<std::string> log = store.read(id);
  if (!log) return;
  if (log->size() > *note.offset && !store.replace(id, std::string_view(*log).substr(0, *note.offset))) return;
  store.removeNote(id);
}

std::vector<LogStore::Listed> SessionKeeper::ended(LogStore& store) {
  for (const LogStore::Listed& log : store.list()) {
    if (!store.held(log.id) && store.note(log.id)) recover(store, log.id);
  }
  // Listed again: a recovered log is shorter. One that could not be
  // recovered (the store refused) is offered as it is: its copied part is
  // then offered twice, which loses nothing. Only a note of an older
  // version, which does not say where the copy starts, hides its log while
  // the session it copied is there.
  std::vector<LogStore::Listed> found;
  for (LogStore::Listed& log : store.list()) {
    if (!hasInputs(log) || store.held(log.id)) continue;
    if (const std::optional<std::string> note = store.note(log.id); note && !noteOf(*note).offset) continue;
    found.push_back(std::move(log));
  }
  return found;
}

}  // namespace frontend
