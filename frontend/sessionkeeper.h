// SPDX-License-Identifier: MIT
// How every front end keeps its sessions so that none is lost: each open
// session appends to a log of its own, locked while it is open; a log that
// nobody holds is a session that ended, offered to be continued. A
// Continue copies an ended log into this one and removes it only once this
// log holds all of it; a Continue stopped part-way leaves the ended log
// holding just the rest; the part a killed Continue copied is taken out
// again. Logs live in a LogStore: files in a folder on the desktop, a
// fake in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

// Where the logs are kept. A log is named by an id; beside it may lie a
// note. Every write is whole or absent; a lock is let go when its holder
// ends, however it ends.
class LogStore {
 public:
  struct Listed {
    std::string id;
    // When it was last written, in the store's own units: only compared.
    std::int64_t modified = 0;
    // How long it is, in bytes or characters: only asked whether it holds
    // more than the first line.
    std::int64_t size = 0;
  };
  class Lock {
   public:
    virtual ~Lock() = default;
  };

  virtual ~LogStore() = default;
  // Every log, newest first.
  virtual std::vector<Listed> list() = 0;
  // An id no log has had.
  virtual std::string newId() = 0;
  virtual std::optional<std::string> read(const std::string& id) = 0;
  virtual bool exists(const std::string& id) = 0;
  // Appends to the log, made when missing.
  virtual bool append(const std::string& id, std::string_view text) = 0;
  // Puts `text` in place of the log: the old one or the whole new one.
  virtual bool replace(const std::string& id, std::string_view text) = 0;
  // Removes the log, its note and its lock's trace.
  virtual void remove(const std::string& id) = 0;
  virtual std::optional<std::string> note(const std::string& id) = 0;
  virtual bool writeNote(const std::string& id, std::string_view text) = 0;
  virtual void removeNote(const std::string& id) = 0;
  // Takes the log's lock; null when some holder has it.
  virtual std::unique_ptr<Lock> lock(const std::string& id) = 0;
  // Whether some holder has the log's lock now.
  virtual bool held(const std::string& id) = 0;
};

class SessionKeeper {
 public:
  // How many ended sessions are kept for continuing; older ones go.
  static constexpr std::size_t kept = 10;

  explicit SessionKeeper(LogStore& store);
  ~SessionKeeper();
  SessionKeeper(const SessionKeeper&) = delete;
  SessionKeeper& operator=(const SessionKeeper&) = delete;

  // Starts this session's log, after the ended sessions beyond the newest
  // few and those without an input have gone; false when it cannot be
  // written (the session then simply is not kept).
  bool start();
  bool started() const { return lock_ != nullptr; }
  const std::string& id() const { return id_; }

  // Appends a piece of the session file (entries, a plot). What the store
  // refuses is kept and written first with the next append, so the log
  // never misses a piece; false while something is left unwritten.
  bool append(std::string_view text);
  bool complete() const { return unwritten_.empty(); }

  // The ended sessions to offer, newest first: nobody holds them, they
  // hold an input, and none is a part that a killed Continue copied of
  // another one still there (such a part is taken out of its log first).
  static std::vector<LogStore::Listed> ended(LogStore& store);

  // Takes the ended session `from` to continue it: no other front end
  // offers or continues it while this one holds it. False when another
  // holds it.
  bool hold(const std::string& from);
  // A Continue of `from` begins: until this log holds all of it, the part
  // copied so far is not offered should this front end end.
  void continuing(const std::string& from);
  // The Continue of `from` ran every input: `from` goes once this log
  // holds all of it (at once, unless the store holds part of it back).
  void continued(const std::string& from);
  // The Continue of `from` was stopped after its first `done` inputs:
  // once this log holds them, `from` keeps only the rest, offered as an
  // ended session of its own.
  void stopped(const std::string& from, std::size_t done);
  // How many of `from`'s first inputs this log holds that `from` still
  // holds as well: a Continue of it goes on after them.
  std::size_t alreadyHere(const std::string& from) const;

 private:
  void finish();
  static bool hasInputs(const LogStore::Listed& log);
  static void recover(LogStore& store, const std::string& id);

  LogStore& store_;
  std::string id_;
  // How long the log is, with what is still unwritten.
  std::size_t size_ = 0;
  std::unique_ptr<LogStore::Lock> lock_;
  std::string unwritten_;
  // The ended session this one holds to continue.
  std::string held_;
  std::unique_ptr<LogStore::Lock> heldLock_;
  // What is to become of it once this log is complete.
  enum class Then { Nothing, Remove, KeepRest };
  Then then_ = Then::Nothing;
  std::size_t done_ = 0;
};

}  // namespace frontend
