// SPDX-License-Identifier: MIT
// A session and its log together, by one rule for every front end: each
// change of the session goes into the log as soon as it is shown, and the
// steps of its life (type, continue an ended session, stop, open a file,
// start afresh) never lose an input: an ended session goes only once this
// log holds all of it, a stopped Continue leaves it the rest, and a fresh
// start throws nothing away that the store has not taken unless asked to.
// A front end runs a replay begun here piece by piece (Session::replay),
// keeps each piece (keep) and says when it has ended (replayEnded).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/session.h"
#include "frontend/sessionfile.h"
#include "frontend/sessionkeeper.h"

namespace frontend {

class KeptSession {
 public:
  // Why a step was not taken; `text` says it where the front end cannot
  // (a file that is no session).
  struct Refusal {
    enum class Why { None, Replaying, Gone, Held, Unreadable };
    Why why = Why::None;
    std::string text = {};
    explicit operator bool() const { return why != Why::None; }
  };

  // Keeps `session` in `store`, or nowhere when it is null.
  KeptSession(Session& session, LogStore* store);
  ~KeptSession();

  // Starts the log; false when it cannot be written (the session then
  // simply is not kept).
  bool start();
  // This session's log, empty without one.
  std::string logId() const;
  // Whether everything so far is in the log.
  bool complete() const;

  // Puts what the session added from entry `first` on, and its plot when
  // that changed, into the log; an input that ended the session is not
  // kept. False while the store holds part of it back.
  bool keep(std::size_t first);
  bool keepPlot();

  // Begins to continue the ended session `id`, or to go on with one a
  // Continue was stopped in: its inputs from where this session has them
  // on, its plot taken. `mark` tells an export where the entries came from.
  Refusal beginContinue(const std::string& id, std::string_view mark);
  // Begins to open a session file's bytes, named `name`, or what a front
  // end read of one.
  Refusal beginOpen(std::string_view bytes, std::string_view name, std::string_view mark);
  Refusal beginOpen(sessionfile::Opened opened, std::string_view name, std::string_view mark);
  // The replay begun has ended with `last`: a continued session goes once
  // this log holds all of it, or keeps the rest when it was stopped.
  void replayEnded(const Session::Piece& last);
  // The ended session a Continue was stopped in, which a Continue goes
  // on with; none once it has run to its end.
  std::optional<std::string> stoppedContinue() const;
  // The plot read with the replay under way or just ended, if any.
  const std::optional<sessionfile::Plot>& replayedPlot() const { return replayedPlot_; }

  // Starts afresh, with a new log; refused while a replay runs, and, when
  // part of this session is not in its log, unless `evenIfUnkept`. The
  // session restarts through `restartSession` when given (a front end that
  // tells its parts of it), else directly.
  enum class Restart { Done, Replaying, Unkept };
  Restart restart(bool evenIfUnkept, const std::function<void()>& restartSession = {});

 private:
  Session& session_;
  LogStore* store_;
  std::unique_ptr<SessionKeeper> keeper_;
  std::optional<sessionfile::Plot> keptPlot_;
  std::optional<sessionfile::Plot> replayedPlot_;
  // The ended session being continued, and the one a Continue was
  // stopped in, after how many of its inputs.
  std::string continuing_;
  std::string stoppedIn_;
  std::size_t stoppedAt_ = 0;
};

}  // namespace frontend
