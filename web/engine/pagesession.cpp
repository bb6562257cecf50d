// SPDX-License-Identifier: MIT
#include "web/engine/pagesession.h"

#include <algorithm>
#include <limits>

#include "frontend/builtins.h"
#include "frontend/completion.h"
#include "frontend/replay.h"
#include "frontend/variablesfilter.h"
#include "script/runtime/natives.h"
#include "script/scanner/encoding.h"

namespace web {
namespace {

// Very long inputs are not previewed: typing must stay instant.
constexpr std::size_t longestPreviewed = 10'000;
// As many completions as a list can usefully show.
constexpr std::size_t mostOffered = 200;

// An empty text counts as blank too, since all_of holds over no characters; a line break does not.
bool isBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

PageSession::PageSession() { start(); }

// Replaces the interpreter along with what is tied to it: the quit handler and the list of
// built-in names. The handler holds `this`, so the session must stay at its address for as long as
// the interpreter lives.
void PageSession::start() {
  interpreter_ = std::make_unique<script::Interpreter>();
  interpreter_->setQuitHandler([this] {
    // The handler only sets a flag, and which one depends on who runs the line: a quit met inside
    // replay() must not end up in quitting_, which the page reads as the user's own wish.
    if (replaying_) {
      quitWhileReplaying_ = true;
    } else {
      quitting_ = true;
    }
  });
  builtIns_.clear();
  // Taken before any line has run, so whatever is bound now is built in. The names stay in the
  // engine's encoding and are sorted because rowOf() looks them up by binary search.
  interpreter_->globalScope().forEachBinding(
      [this](std::string_view name, const script::Value&) { builtIns_.emplace_back(name); });
  std::sort(builtIns_.begin(), builtIns_.end());
}

void PageSession::restart() {
  start();
  transcript_ = frontend::Transcript();
  plot_.reset();
  waiting_.clear();
  replayed_ = 0;
  quitting_ = false;
}

const frontend::Entry& PageSession::run(std::string_view typed) {
  // Converted once, so the line evaluated and the line recorded in the entry are the same text.
  const std::string source = script::toSource(typed);
  transcript_.add(frontend::entryOf(source, script::evaluateLine(*interpreter_, source)));
  return transcript_[transcript_.size() - 1];
}

std::optional<script::Outcome> PageSession::preview(std::string_view typed) {
  // The limit counts UTF-8 bytes, not characters: 10'000 are still previewed, 10'001 are not. No
  // value means nothing was evaluated, which differs from an outcome that failed.
  if (typed.size() > longestPreviewed || isBlank(typed)) return std::nullopt;
  return interpreter_->preview(script::toSource(typed));
}

std::vector<Offer> PageSession::completions(std::string_view beforeCursor, std::string& prefix) {
  const frontend::CompletionWord word = frontend::completionWordBefore(beforeCursor);
  // Set before the early return, so the caller gets the prefix even when nothing is offered.
  prefix = word.prefix;
  std::vector<Offer> offers;
  if (!word.offered) return offers;
  std::vector<std::string> names = frontend::completionsOf(*interpreter_, word.chain, word.prefix);
  std::sort(names.begin(), names.end());
  // Cut after sorting, so of 250 names the first 200 in order remain, and before the loop, so no
  // description is made for a name that is dropped.
  if (names.size() > mostOffered) names.resize(mostOffered);
  for (std::string& name : names) {
    // The description comes first because describeName() takes the name as the engine spells it;
    // only then is the name turned into UTF-8 for the page.
    std::string description = script::latin1ToUtf8(frontend::describeName(*interpreter_, word.chain, name));
    offers.push_back({script::latin1ToUtf8(name), std::move(description)});
  }
  return offers;
}

Row PageSession::rowOf(std::string_view name, const script::Value& value, bool global) const {
  Row row;
  row.name = script::latin1ToUtf8(name);
  row.kind = std::string(frontend::kindName(value));
  row.text = script::latin1ToUtf8(script::printText(value));
  row.hasMembers = !value.members.empty();
  // Compares the unconverted name, as builtIns_ holds it. A member that shares its name with a
  // built-in is not marked, since `global` is false for it.
  row.builtIn = global && std::binary_search(builtIns_.begin(), builtIns_.end(), name);
  return row;
}

std::vector<Row> PageSession::rows(std::string_view chain) {
  std::vector<Row> rows;
  if (chain.empty()) {
    // In the byte order of the names, which their UTF-8 keeps.
    interpreter_->globalScope().forEachBinding(
        [&](std::string_view name, const script::Value& value) { rows.push_back(rowOf(name, value, true)); });
  } else if (const script::Value* value = interpreter_->find(script::utf8ToLatin1(chain))) {
    // Direct members only, with depth left at 0. A chain that names nothing gives no rows, just
    // like a value without members.
    for (const auto& [name, member] : value->members) rows.push_back(rowOf(name, member, false));
  }
  return rows;
}

std::vector<Row> PageSession::filteredRows(std::string_view filter) {
  const frontend::NameFilter names(filter);
  std::vector<Row> rows;
  for (const frontend::FoundMember& found : frontend::foundBindings(interpreter_->globalScope(), names)) {
    Row row = rowOf(found.name, *found.value, found.depth == 0);
    row.depth = found.depth;
    row.leads = !found.matches;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<double> PageSession::sample(std::string_view expression, std::string_view variable,
                                        std::span<const double> xs, std::string& firstError) {
  const std::vector<script::Outcome> outcomes =
      interpreter_->sample(script::toSource(expression), script::toSource(variable), xs);
  // Starts as all NaN, so only points with a number need filling in. Outcomes of 4, a failure and
  // a success without a number give 4, NaN, NaN, with the failure's text in firstError.
  std::vector<double> ys(outcomes.size(), std::numeric_limits<double>::quiet_NaN());
  firstError.clear();
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if (!outcomes[i].failed && outcomes[i].number) {
      ys[i] = *outcomes[i].number;
    } else if (outcomes[i].failed && firstError.empty()) {
      firstError = script::latin1ToUtf8(outcomes[i].text);
    }
  }
  return ys;
}

std::string PageSession::fileText() const {
  std::string text = frontend::sessionfile::fileText(transcript_);
  if (plot_) text += frontend::sessionfile::plotText(*plot_);
  return text;
}

std::string PageSession::logText(std::size_t first) const {
  // The first line is written only when starting from entry 0, so pieces appended one after
  // another carry it once.
  std::string text = first == 0 ? std::string(frontend::sessionfile::firstLine) + '\n' : std::string();
  return text + frontend::sessionfile::entriesText(transcript_, first);
}

std::string PageSession::plotText() const { return plot_ ? frontend::sessionfile::plotText(*plot_) : std::string(); }

frontend::sessionfile::Opened PageSession::open(std::string_view bytes, std::string_view name, std::string_view mark,
                                                bool whole) {
  frontend::sessionfile::Opened opened = frontend::sessionfile::open(bytes, name, whole);
  // A refused file leaves the session as it was: waiting inputs, transcript and plot are touched
  // only below.
  if (!opened.refusal.empty()) return opened;
  // Takes the place of inputs still waiting from an earlier file. They are moved out, so the
  // caller should not look for them in the returned value.
  waiting_ = std::move(opened.inputs);
  replayed_ = 0;
  transcript_.mark(std::string(mark));
  // A file without a plot keeps the current one.
  if (opened.plot) plot_ = opened.plot;
  return opened;
}

// Works in pieces so the caller can act between them: with 250 inputs waiting and `most` at 100,
// successive calls return 150, 50 and 0.
std::size_t PageSession::replay(std::size_t most) {
  replaying_ = true;
  // Room for the whole rest at the first piece, not grown piece by piece.
  transcript_.reserveMore(waiting_.size() - replayed_);
  for (std::size_t done = 0; done < most && replayed_ < waiting_.size(); ++done) {
    transcript_.add(frontend::replayInput(*interpreter_, waiting_[replayed_++], quitWhileReplaying_));
  }
  replaying_ = false;
  const std::size_t left = waiting_.size() - replayed_;
  // Inputs stay in place and replayed_ moves along them; the list is emptied only once all have
  // run, which spares shifting the rest after each piece.
  if (left == 0) {
    waiting_.clear();
    replayed_ = 0;
  }
  return left;
}

std::string PageSession::figure(const FigureSize& size) {
  // Without a plot, a default one is drawn, so the page still gets a figure.
  return plotFigure(*interpreter_, plot_.value_or(frontend::sessionfile::Plot{}), size);
}

std::string PageSession::exported(frontend::ExportFormat format) const {
  return frontend::exported(transcript_, format);
}

}  // namespace web
