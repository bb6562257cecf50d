// SPDX-License-Identifier: MIT
// The user's session in the window: the engine's state and the transcript
// of every input with what it showed. Inputs typed and inputs replayed from
// a file run here; whoever shows the session (the console, the panels, the
// log) hears of each change through changed().
#pragma once

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/sessionfile.h"
#include "frontend/transcript.h"
#include "script/interpreter/interpreter.h"

class Session : public QObject {
  Q_OBJECT

 public:
  explicit Session(QObject* parent = nullptr);
  ~Session() override;

  script::Interpreter& interpreter() { return *interpreter_; }
  const frontend::Transcript& transcript() const { return transcript_; }
  // The names bound when the session started, in no particular order.
  const std::vector<std::string>& builtIns() const { return builtIns_; }

  // Runs a line as typed (typographic symbols read as the language spells
  // them) and adds its entry.
  void evaluate(const QString& typed);
  // Runs recorded inputs from `from` on, as if typed, until `until` of them
  // have run or `milliseconds` have passed, and adds their entries; returns
  // where it stopped. exit and quit are never run: an input that would run
  // them is skipped, and one that runs them all the same is only noted. An
  // input whose output differs from the one recorded notes what it was.
  std::size_t replay(const std::vector<frontend::sessionfile::Recorded>& inputs, std::size_t from, std::size_t until,
                     qint64 milliseconds);

  // What the typed line would show, the session left as it was; nothing
  // for a blank line, a very long one, or when the preview gives up.
  std::optional<script::Outcome> preview(const QString& typed);
  // The names that complete `prefix`: global ones, or the members of the
  // value `chain` names; at most `most`.
  QStringList completions(const QString& chain, const QString& prefix, std::size_t most);
  // What a completion shows beside `name`, a member of what `chain` names
  // or a global name.
  QString describe(const QString& chain, const QString& name);

  // Set once exit or quit has run: the session is ending.
  bool quitting() const { return quitting_; }

  // Notes, for an export, that what follows came from elsewhere (a file
  // opened, a session continued); the console does not show it.
  void mark(const QString& text);

  // The plot kept with the session: none until one is drawn or read.
  const std::optional<frontend::sessionfile::Plot>& plot() const { return plot_; }
  // The plot as the user changed it.
  void setPlot(const frontend::sessionfile::Plot& plot);
  // A plot read from a file, to be shown as it is.
  void loadPlot(const frontend::sessionfile::Plot& plot);

  // Starts a fresh session, as a new window would: nothing bound but the
  // built-in names, no entries, no plot, line numbers from 1 again. The
  // previous engine is gone once restarted() has been heard.
  void restart();

 signals:
  // Entries from `first` on were added, and any value may have changed:
  // whatever shows the session reads it again.
  void changed(std::size_t first);
  // exit or quit ran in a typed input.
  void quitRequested();
  // The plot changed, as the user changed it or from a file.
  void plotChanged();
  // A plot was read from a file, or the session restarted without one.
  void plotLoaded();
  // A fresh session started: whatever holds on to the engine or the
  // transcript takes the new ones.
  void restarted();

 private:
  frontend::Entry replayOne(const frontend::sessionfile::Recorded& recorded);
  std::unique_ptr<script::Interpreter> newInterpreter();

  std::unique_ptr<script::Interpreter> interpreter_;
  frontend::Transcript transcript_;
  std::optional<frontend::sessionfile::Plot> plot_;
  std::vector<std::string> builtIns_;
  // exit and quit: set once one has run; while a file replays they are
  // skipped instead, and one that runs all the same is only noted.
  bool quitting_ = false;
  bool replaying_ = false;
  bool quitWhileReplaying_ = false;
};
