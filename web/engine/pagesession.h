// SPDX-License-Identifier: MIT
// The session behind the page: the engine, the transcript and the plot,
// with the shared front-end rules for history, completion, session files
// and export. Plain C++; the page reaches it through exports.cpp. Every
// text in and out is UTF-8.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/historywalk.h"
#include "frontend/sessionexport.h"
#include "frontend/sessionfile.h"
#include "frontend/transcript.h"
#include "script/interpreter/interpreter.h"
#include "web/engine/plotfigure.h"

namespace web {

// One row of the Variables panel: a global binding or a member. Rows
// the filter found come in depth-first order, each with its depth (0 for
// a global binding); one that `leads` does not match itself but leads to
// the matches after it.
struct Row {
  std::string name;
  std::string kind;
  std::string text;
  bool hasMembers = false;
  bool builtIn = false;
  std::size_t depth = 0;
  bool leads = false;
};

// A name that completes the word before the cursor, with what it is for.
struct Offer {
  std::string name;
  std::string description;
};

class PageSession {
 public:
  PageSession();

  // Runs a line as typed and returns its entry, also added to the
  // transcript. exit and quit end nothing in a page: they only clear the
  // page's wish to go on, which quitting() tells.
  const frontend::Entry& run(std::string_view typed);
  bool quitting() const { return quitting_; }
  // What the typed line would show, the session left as it was.
  std::optional<script::Outcome> preview(std::string_view typed);
  // The names that complete the word that ends `beforeCursor`; `prefix` is
  // set to the part of it they replace.
  std::vector<Offer> completions(std::string_view beforeCursor, std::string& prefix);
  // The global bindings (chain empty) or the members of what `chain` names.
  std::vector<Row> rows(std::string_view chain);
  // What the Variables panel's filter (UTF-8) finds: the global bindings
  // that match, and those that lead to members that match, with them.
  std::vector<Row> filteredRows(std::string_view filter);

  // The curve `expression` at each of `xs`, with `variable` bound to it:
  // NaN where it has no number; `firstError` is the first failure's text.
  std::vector<double> sample(std::string_view expression, std::string_view variable, std::span<const double> xs,
                             std::string& firstError);

  // The session file of everything so far, with the plot when there is one.
  std::string fileText() const;
  // Reads a session file (a log of the page's own when `whole`): its
  // inputs wait to be replayed by replay(); `mark` tells an export where
  // they came from ("Opened budget.calc"). Returns the plot, if any, or why
  // the file cannot be opened.
  frontend::sessionfile::Opened open(std::string_view bytes, std::string_view name, std::string_view mark, bool whole);
  // What a log of the session grows by from entry `first` on: the whole
  // file's beginning too when `first` is 0.
  std::string logText(std::size_t first) const;
  // The plot's lines for a session file; nothing without a plot.
  std::string plotText() const;
  // Replays waiting inputs until `most` have run; returns how many still wait.
  std::size_t replay(std::size_t most);
  const frontend::Transcript& transcript() const { return transcript_; }
  std::string exported(frontend::ExportFormat format) const;

  void setPlot(frontend::sessionfile::Plot plot) { plot_ = std::move(plot); }
  // The plot drawn at that size, as JSON (see plotfigure.h).
  std::string figure(const FigureSize& size);
  // Starts afresh: only the built-in names, no entries, no plot.
  void restart();

  frontend::HistoryWalk& history() { return history_; }

 private:
  void start();
  Row rowOf(std::string_view name, const script::Value& value, bool global) const;

  std::unique_ptr<script::Interpreter> interpreter_;
  frontend::Transcript transcript_;
  std::optional<frontend::sessionfile::Plot> plot_;
  std::vector<std::string> builtIns_;
  frontend::HistoryWalk history_;
  std::vector<frontend::sessionfile::Recorded> waiting_;
  std::size_t replayed_ = 0;
  bool quitting_ = false;
  bool replaying_ = false;
  bool quitWhileReplaying_ = false;
};

}  // namespace web
