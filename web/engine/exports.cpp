// SPDX-License-Identifier: MIT
// What the page calls: plain C functions over the one session of the page,
// by one convention. The page writes a call's texts (UTF-8) into the
// input buffer, each after its length (4 bytes, little-endian), the last
// followed by an end mark (0xFFFFFFFF); the answer (UTF-8 text, or JSON
// for anything structured) is in the output buffer, whose place and size
// the output view (two 4-byte words) tells after every call. Numbers for
// plots travel as arrays of doubles. Nothing thrown gets out: the engine
// catches what a line raises, and anything else ends the call with an
// empty answer.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/plotmath.h"
#include "frontend/sessionexport.h"
#include "script/scanner/encoding.h"
#include "web/engine/json.h"
#include "frontend/endedsession.h"
#include "frontend/historywalk.h"
#include "frontend/keptsession.h"
#include "frontend/session.h"
#include "web/engine/pagestore.h"
#include "web/engine/pageviews.h"
#include "web/engine/plotfigure.h"

namespace {

frontend::Session& session() {
  static frontend::Session page;
  return page;
}

// The session as kept in the browser's storage, once the page has
// started its log.
web::PageStore& store() {
  static web::PageStore logs;
  return logs;
}

frontend::KeptSession& kept() {
  static frontend::KeptSession page(session(), &store());
  return page;
}

frontend::HistoryWalk& history() {
  static frontend::HistoryWalk walk;
  return walk;
}

std::string input;
std::string output;
// Where the output is: its place and size, for the page to read.
std::uint32_t outputView[2] = {0, 0};
std::vector<double> xs;
std::vector<double> ys;

constexpr std::uint32_t endMark = 0xFFFFFFFF;

// The texts in the input buffer, in order; as many as are whole before
// the end mark.
std::vector<std::string_view> texts() {
  std::vector<std::string_view> found;
  const std::string_view all = input;
  std::size_t at = 0;
  while (at + 4 <= all.size()) {
    const auto byte = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(all[at + i])); };
    const std::uint32_t length = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    at += 4;
    if (length == endMark || length > all.size() - at) break;
    found.push_back(all.substr(at, length));
    at += length;
  }
  return found;
}

// The input's first text, or nothing.
std::string_view text() {
  const std::vector<std::string_view> all = texts();
  return all.empty() ? std::string_view() : all.front();
}

void write(web::Json& json, const frontend::Entry& entry) {
  json.beginObject()
      .key("input").string(entry.input)
      .key("output").string(entry.output)
      .key("failed").boolean(entry.failed)
      .key("note").string(entry.note)
      .key("skipped").boolean(entry.skipped)
      .endObject();
}

std::string entriesFrom(std::size_t first) {
  const frontend::Transcript& transcript = session().transcript();
  web::Json json;
  json.beginArray();
  for (std::size_t i = first; i < transcript.size(); ++i) write(json, transcript[i]);
  json.endArray();
  return json.take();
}

std::string plotJson(const frontend::sessionfile::Plot& plot) {
  web::Json json;
  json.beginObject().key("variable").string(plot.variable).key("from").string(plot.from).key("to").string(plot.to);
  json.key("curves").beginArray();
  for (const auto& curve : plot.curves) {
    json.beginObject().key("expression").string(curve.expression).key("color").string(curve.color).endObject();
  }
  json.endArray().endObject();
  return json.take();
}

void tellOutput() {
  outputView[0] = std::uint32_t(reinterpret_cast<std::uintptr_t>(output.data()));
  outputView[1] = std::uint32_t(output.size());
}

template <class Body>
auto guarded(Body body, decltype(body()) failed) noexcept {
  try {
    auto answer = body();
    tellOutput();
    return answer;
  } catch (...) {
    output.clear();
    tellOutput();
    return failed;
  }
}

// Rows of the Variables panel: each {name, kind, text, members, builtIn},
// and {depth, leads} for one the filter found below a global binding.
std::string rowsJson(const std::vector<web::Row>& rows) {
  web::Json json;
  json.beginArray();
  for (const web::Row& row : rows) {
    json.beginObject()
        .key("name").string(row.name)
        .key("kind").string(row.kind)
        .key("text").string(row.text)
        .key("members").boolean(row.hasMembers)
        .key("builtIn").boolean(row.builtIn);
    if (row.depth > 0 || row.leads) json.key("depth").number(row.depth).key("leads").boolean(row.leads);
    json.endObject();
  }
  json.endArray();
  return json.take();
}

// The answer to beginning a replay: {"refusal", "why", "plot"}, the plot
// that came with it (now the session's) or null.
void writeBegun(const frontend::KeptSession::Refusal& refusal) {
  static constexpr const char* whys[] = {"", "replaying", "gone", "held", "unreadable"};
  std::string text = refusal.text;
  if (refusal.why == frontend::KeptSession::Refusal::Why::Replaying) text = frontend::Session::waitForReplay;
  web::Json json;
  json.beginObject().key("refusal").string(text).key("why").string(whys[static_cast<int>(refusal.why)]);
  json.key("plot");
  const auto& plot = kept().replayedPlot();
  if (!refusal && plot) {
    session().setPlot(*plot);
    kept().keepPlot();
    json.raw(plotJson(*plot));
  } else {
    json.raw("null");
  }
  output = json.endObject().take();
}

}  // namespace

extern "C" {

// Room for a call's texts, `size` bytes with their lengths and end mark.
EMSCRIPTEN_KEEPALIVE char* brantel_input(std::size_t size) {
  return guarded(
      [&] {
        input.assign(size, '\0');
        return input.data();
      },
      static_cast<char*>(nullptr));
}
// Where the output view is: the output's place, then its size.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* brantel_output_view() { return outputView; }
EMSCRIPTEN_KEEPALIVE double* brantel_xs(std::size_t count) {
  return guarded(
      [&] {
        xs.assign(count, 0.0);
        return xs.data();
      },
      static_cast<double*>(nullptr));
}
// Runs the input's text as a typed line, keeps it in the session's log
// and adds it to the history: everything the page shows of a typed line,
// in one call. The output is {"entry" (null, nothing run, while a file
// replays), "quit", "kept" (false when the storage refused the log's
// write), "saved" (whether the history keeps it between sessions),
// "total" (the entries now)}.
EMSCRIPTEN_KEEPALIVE void brantel_run() {
  guarded(
      [] {
        const std::string_view typed = text();
        web::Json json;
        json.beginObject().key("entry");
        const frontend::Entry* entry = session().run(typed);
        if (entry == nullptr) {
          json.raw("null");
        } else {
          write(json, *entry);
          const bool logged = kept().keep(session().transcript().size() - 1);
          const bool added = history().add(typed);
          json.key("quit").boolean(session().quitting()).key("kept").boolean(logged);
          json.key("saved").boolean(added && frontend::HistoryWalk::saved(typed));
        }
        json.key("total").number(session().transcript().size());
        output = json.endObject().take();
        return 0;
      },
      0);
}

// What the input would show: {"shown", "failed"}, or nothing.
EMSCRIPTEN_KEEPALIVE void brantel_preview() {
  guarded(
      [] {
        output.clear();
        if (const auto outcome = session().preview(text())) {
          web::Json json;
          json.beginObject()
              .key("shown").string(script::latin1ToUtf8(outcome->shown()))
              .key("failed").boolean(outcome->failed)
              .endObject();
          output = json.take();
        }
        return 0;
      },
      0);
}

// The names that complete the word ending the input (the text before the
// cursor): {"prefix", "offers": [{"name", "description"}]}.
EMSCRIPTEN_KEEPALIVE void brantel_complete() {
  guarded(
      [] {
        std::string prefix;
        const std::vector<frontend::Offer> offers = session().offersBefore(text(), prefix);
        web::Json json;
        json.beginObject().key("prefix").string(prefix).key("offers").beginArray();
        for (const frontend::Offer& offer : offers) {
          json.beginObject().key("name").string(offer.name).key("description").string(offer.description).endObject();
        }
        json.endArray().endObject();
        output = json.take();
        return 0;
      },
      0);
}

// The global bindings (empty input) or the members of the chain in the
// input: [{"name", "kind", "text", "members", "builtIn"}].
EMSCRIPTEN_KEEPALIVE void brantel_rows() {
  guarded(
      [] {
        output = rowsJson(web::rowsOf(session(), text()));
        return 0;
      },
      0);
}

// What the Variables panel's filter (the input) finds: rows as above, in
// depth-first order, each found below a global binding with its depth
// and whether it only leads to matches.
EMSCRIPTEN_KEEPALIVE void brantel_filtered_rows() {
  guarded(
      [] {
        output = rowsJson(web::filteredRowsOf(session(), text()));
        return 0;
      },
      0);
}

// The curve in the input's first text, its variable in the second, at
// each of the xs: the ys (NaN without a number); the output is the first
// failure's text.
EMSCRIPTEN_KEEPALIVE const double* brantel_sample() {
  return guarded(
      [&] {
        const std::vector<std::string_view> all = texts();
        if (all.size() != 2) throw std::invalid_argument("a curve and its variable");
        ys = web::sampleOf(session(), all[0], all[1], xs, output);
        return static_cast<const double*>(ys.data());
      },
      static_cast<const double*>(nullptr));
}

// The plot kept with the session, as the input's texts: the variable, the
// two ends, then each curve's expression and colour. Returns 0 when the
// storage refused the log's write.
EMSCRIPTEN_KEEPALIVE int brantel_set_plot() {
  return guarded(
      [] {
        const std::vector<std::string_view> all = texts();
        if (all.size() < 3) return 1;
        frontend::sessionfile::Plot plot{std::string(all[0]), std::string(all[1]), std::string(all[2]), {}};
        for (std::size_t i = 3; i + 1 < all.size(); i += 2) {
          plot.curves.push_back({std::string(all[i]), std::string(all[i + 1])});
        }
        session().setPlot(plot);
        return kept().keepPlot() ? 1 : 0;
      },
      0);
}

// What the session file in the input holds: {"inputs", "first", "last"}.
EMSCRIPTEN_KEEPALIVE void brantel_summary() {
  guarded(
      [] {
        const frontend::sessionfile::Summary summary = frontend::sessionfile::summarize(text());
        web::Json json;
        json.beginObject().key("inputs").number(summary.inputs);
        json.key("first").string(summary.first).key("last").string(summary.last);
        output = json.endObject().take();
        return 0;
      },
      0);
}
// How the ended session whose log is the input's first text is offered:
// {"inputs", "when": "today, 14:02", "description": "today, 14:02 — 90
// inputs: a = 3 … o.c"}. It ended at the first local time given, seen
// from the second; the input's second text is that day as the reader
// writes dates, its third the separator of digit groups.
EMSCRIPTEN_KEEPALIVE void brantel_describe_ended(int year, int month, int day, int hour, int minute, int nowYear,
                                                 int nowMonth, int nowDay, int nowHour, int nowMinute) {
  guarded(
      [&] {
        output.clear();
        const std::vector<std::string_view> all = texts();
        if (all.size() != 3) return 0;
        const std::string when = frontend::whenText({year, month, day, hour, minute},
                                                    {nowYear, nowMonth, nowDay, nowHour, nowMinute}, all[1]);
        const frontend::sessionfile::Summary summary = frontend::sessionfile::summarize(all[0]);
        web::Json json;
        json.beginObject().key("inputs").number(summary.inputs).key("when").string(when);
        json.key("description").string(frontend::describeEnded(when, summary, all[2]));
        output = json.endObject().take();
        return 0;
      },
      0);
}

EMSCRIPTEN_KEEPALIVE void brantel_plot_text() {
  guarded(
      [] {
        output = session().plot() ? frontend::sessionfile::plotText(*session().plot()) : std::string();
        return 0;
      },
      0);
}

// The plot drawn on a canvas of that size, as JSON (plotfigure.h).
EMSCRIPTEN_KEEPALIVE void brantel_plot_figure(double width, double height, double charWidth, double lineHeight) {
  guarded(
      [&] {
        output = web::plotFigure(session().interpreter(), session().plot().value_or(frontend::sessionfile::Plot{}),
                                 {width, height, charWidth, lineHeight});
        return 0;
      },
      0);
}

// The colour a new curve takes in turn (the `index`th), as "#rrggbb".
EMSCRIPTEN_KEEPALIVE void brantel_curve_color(std::size_t index) {
  guarded(
      [&] {
        output = plot::curveColors[index % plot::curveColors.size()];
        return 0;
      },
      0);
}

// The session file of the whole session.
EMSCRIPTEN_KEEPALIVE void brantel_file_text() {
  guarded(
      [] {
        output = session().fileText();
        return 0;
      },
      0);
}

// Reads a session file and begins replaying its inputs: the input holds
// its bytes, its name and the mark an export shows before its entries,
// their lengths in the lengths buffer. The output is as writeBegun says.
EMSCRIPTEN_KEEPALIVE void brantel_open() {
  guarded(
      [&] {
        output.clear();
        const std::vector<std::string_view> all = texts();
        if (all.size() != 3) return 0;
        writeBegun(kept().beginOpen(all[0], all[1], all[2]));
        return 0;
      },
      0);
}

// Begins to continue the ended session whose log's id is the input's
// first text (the page holds its lock), the mark the second, their
// lengths in the lengths buffer. The output is as writeBegun says.
EMSCRIPTEN_KEEPALIVE void brantel_continue() {
  guarded(
      [&] {
        output.clear();
        const std::vector<std::string_view> all = texts();
        if (all.size() != 2) return 0;
        writeBegun(kept().beginContinue(std::string(all[0]), all[1]));
        return 0;
      },
      0);
}

// Runs the next piece of the replay begun and keeps it in the log: the
// output is {"done", "total", "ended", "complete", "kept"}.
EMSCRIPTEN_KEEPALIVE void brantel_replay() {
  guarded(
      [] {
        const frontend::Session::Piece piece = session().replay();
        const bool logged = kept().keep(piece.first);
        if (piece.ended) kept().replayEnded(piece);
        web::Json json;
        json.beginObject().key("done").number(piece.done).key("total").number(piece.total);
        json.key("ended").boolean(piece.ended).key("complete").boolean(piece.complete).key("kept").boolean(logged);
        output = json.endObject().take();
        return 0;
      },
      0);
}

// Starts the session's log, with whatever ran before; 0 when the storage
// refused it.
EMSCRIPTEN_KEEPALIVE int brantel_start_log() {
  return guarded([] { return kept().start() && kept().keep(0) ? 1 : 0; }, 0);
}

// The session's log: the output is its id, and whether the storage holds
// all of it is returned.
EMSCRIPTEN_KEEPALIVE int brantel_log() {
  return guarded(
      [] {
        output = kept().logId();
        return kept().complete() ? 1 : 0;
      },
      0);
}

// The ended sessions to offer, newest first: one id a line.
EMSCRIPTEN_KEEPALIVE void brantel_ended() {
  guarded(
      [] {
        output.clear();
        for (const frontend::LogStore::Listed& log : frontend::SessionKeeper::ended(store())) output += log.id + '\n';
        return 0;
      },
      0);
}

// The ended session a Continue was stopped in, which a Continue goes on
// with: its id, or nothing.
EMSCRIPTEN_KEEPALIVE void brantel_stopped_continue() {
  guarded(
      [] {
        output = kept().stoppedContinue().value_or(std::string());
        return 0;
      },
      0);
}

// Where the session is in its life: 0 idle, 1 replaying, 2 stopping.
EMSCRIPTEN_KEEPALIVE int brantel_state() { return static_cast<int>(session().state()); }

// Ends the replay after the current piece, with what ran kept.
EMSCRIPTEN_KEEPALIVE void brantel_stop() { session().stop(); }

// The entries from `first` on, as a JSON array; returns how many there are
// in all.
EMSCRIPTEN_KEEPALIVE std::size_t brantel_entries(std::size_t first) {
  return guarded(
      [&] {
        output = entriesFrom(first);
        return session().transcript().size();
      },
      std::size_t{0});
}

EMSCRIPTEN_KEEPALIVE std::size_t brantel_entry_count() { return session().transcript().size(); }

// The session exported: 0 a web page, 1 Markdown, 2 plain text.
EMSCRIPTEN_KEEPALIVE void brantel_export(int format) {
  guarded(
      [&] {
        const frontend::ExportFormat formats[] = {frontend::ExportFormat::Html, frontend::ExportFormat::Markdown,
                                                  frontend::ExportFormat::Text};
        output = frontend::exported(session().transcript(), formats[format >= 0 && format < 3 ? format : 2]);
        return 0;
      },
      0);
}

// Starts afresh with a new log: 0 done; 1 while a file replays (the
// output says why); 2 when part of the session is not in the storage and
// `evenIfUnkept` is 0.
EMSCRIPTEN_KEEPALIVE int brantel_restart(int evenIfUnkept) {
  return guarded(
      [&] {
        output.clear();
        switch (kept().restart(evenIfUnkept != 0)) {
          case frontend::KeptSession::Restart::Done: return 0;
          case frontend::KeptSession::Restart::Replaying: output = frontend::Session::waitForReplay; return 1;
          case frontend::KeptSession::Restart::Unkept: return 2;
        }
        return 0;
      },
      1);
}

// Walks from the input (what the line holds now); the output is the text
// to show.
EMSCRIPTEN_KEEPALIVE void brantel_history_older() {
  guarded(
      [] {
        output = history().older(text());
        return 0;
      },
      0);
}
EMSCRIPTEN_KEEPALIVE void brantel_history_newer() {
  guarded(
      [] {
        output = history().newer(text());
        return 0;
      },
      0);
}
// Entries kept between sessions, oldest first: the input's texts.
EMSCRIPTEN_KEEPALIVE void brantel_history_load() {
  guarded(
      [] {
        std::vector<std::string> entries;
        for (const std::string_view entry : texts()) entries.emplace_back(entry);
        history().prepend(std::move(entries));
        return 0;
      },
      0);
}
// The largest file opened as a session, in bytes.
EMSCRIPTEN_KEEPALIVE std::size_t brantel_largest_file() { return frontend::sessionfile::largestFile; }
EMSCRIPTEN_KEEPALIVE std::size_t brantel_history_capacity() { return frontend::HistoryWalk::capacity; }

}  // extern "C"
