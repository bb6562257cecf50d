// SPDX-License-Identifier: MIT
// The session every front end runs: the engine, the transcript of every
// input with what it showed, and the plot kept with them; typed lines,
// previews and completions; and the session's lifecycle, in which a file
// or an ended session's log replays piece by piece while the front end
// stays responsive. The window and the page only adapt it. Texts are UTF-8
// unless said otherwise.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/sessionfile.h"
#include "frontend/transcript.h"
#include "script/interpreter/interpreter.h"

namespace frontend {

// A name that completes the word before the cursor, with what it is for.
struct Offer {
  std::string name;
  std::string description;
};

class Session {
 public:
  // Very long inputs are not previewed (bytes): typing must stay instant.
  static constexpr std::size_t longestPreviewed = 10'000;
  // As many completions as a list can usefully show.
  static constexpr std::size_t mostOffered = 200;
  // A replay runs its inputs in pieces of at most this many, or of as many
  // as run in `pieceTime`; between two pieces the front end answers the
  // user, shows the piece and may stop the replay.
  static constexpr std::size_t pieceInputs = 2'000;
  static constexpr std::chrono::milliseconds pieceTime{50};
  // Why New Session, Open or a dropped file does nothing while a replay
  // runs: starting afresh then would throw away inputs not yet replayed.
  static constexpr char waitForReplay[] = "A session is being opened: wait until all its inputs have run.";

  // Where the session is in its life: it takes typed lines while idle; a
  // replay runs piece by piece until all its inputs have run, or until a
  // stop asked for ends it after the current piece.
  enum class State { Idle, Replaying, Stopping };

  // What a replay runs: an ended session's log being continued (its `id`
  // is the front end's name for it, a path or a storage key) or a file
  // being opened.
  struct Source {
    enum class Kind { File, Log };
    Kind kind = Kind::File;
    std::string id;
  };

  // One piece of a replay run: the entries it added start at `first`;
  // `done` of the source's `total` inputs have run. Once `ended`, the
  // session is idle again, and the replay was `complete` when every input
  // ran (a stopped one can go on from `done` later).
  struct Piece {
    std::size_t first = 0;
    std::size_t done = 0;
    std::size_t total = 0;
    bool ended = false;
    bool complete = false;
  };

  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  script::Interpreter& interpreter() { return *interpreter_; }
  const Transcript& transcript() const { return transcript_; }
  // The names bound when the session started, in byte order.
  const std::vector<std::string>& builtIns() const { return builtIns_; }
  bool isBuiltIn(std::string_view name) const;

  State state() const { return state_; }
  bool idle() const { return state_ == State::Idle; }

  // Runs a line as typed (typographic symbols read as the language spells
  // them) and returns its entry, added to the transcript; nothing while a
  // replay runs, whose inputs must not be interleaved with typed ones.
  const Entry* run(std::string_view typed);
  // Set once exit or quit has run in a typed line: the session is ending.
  bool quitting() const { return quitting_; }

  // What the typed line would show, the session left as it was; nothing
  // for a blank line, a very long one, or when the preview gives up.
  std::optional<script::Outcome> preview(std::string_view typed);
  // The names (the engine's text) that complete `prefix`: global ones, or
  // the members of the value `chain` names; in byte order, at most
  // `mostOffered`.
  std::vector<std::string> completions(std::string_view chain, std::string_view prefix);
  // What a completion shows beside `name` (the engine's text).
  std::string describe(std::string_view chain, std::string_view name);
  // The names that complete the word ending `beforeCursor`, each with what
  // it is for; `prefix` is set to the part of the word they replace.
  std::vector<Offer> offersBefore(std::string_view beforeCursor, std::string& prefix);

  // The plot kept with the session: none until one is drawn or read.
  const std::optional<sessionfile::Plot>& plot() const { return plot_; }
  // Keeps `plot`; false when it is the one kept already.
  bool setPlot(const sessionfile::Plot& plot);
  // The session file of everything so far, with the plot when there is
  // one.
  std::string fileText() const;
  // Notes, for an export, that what follows came from elsewhere (a file
  // opened, a session continued); the console does not show it.
  void mark(std::string text) { transcript_.mark(std::move(text)); }

  // Starts replaying `inputs` from `from` on, each as if typed, in pieces
  // that replay() runs; refused (false) unless idle.
  bool beginReplay(std::vector<sessionfile::Recorded> inputs, std::size_t from, Source source);
  // Runs the next piece of the replay (at most `most` inputs). exit and quit are never run from a
  // replay: an input that would run them is skipped, and one that runs
  // them all the same is only noted. An input whose output differs from
  // the one recorded notes what it was.
  Piece replay(std::size_t most = pieceInputs);
  // Asks the replay to end after the current piece, with what ran so far
  // kept; nothing when none runs.
  void stop();
  // What is replaying, while a replay runs.
  const Source* replaying() const { return state_ == State::Idle ? nullptr : &source_; }

  // Starts afresh, as a new window would: nothing bound but the built-in
  // names, no entries, no plot, line numbers from 1 again. Refused (null)
  // while a replay runs. Returns the old engine, for the caller to let go
  // of once whatever showed its values has taken the new one.
  std::unique_ptr<script::Interpreter> restart();

 private:
  void start();

  std::unique_ptr<script::Interpreter> interpreter_;
  Transcript transcript_;
  std::optional<sessionfile::Plot> plot_;
  std::vector<std::string> builtIns_;
  bool quitting_ = false;
  // Set by the quit handler while a replayed input runs.
  bool quitWhileReplaying_ = false;

  State state_ = State::Idle;
  Source source_;
  std::vector<sessionfile::Recorded> waiting_;
  std::size_t replayed_ = 0;
};

}  // namespace frontend
