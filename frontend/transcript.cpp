// SPDX-License-Identifier: MIT
#include "frontend/transcript.h"

#include <algorithm>

#include "script/scanner/encoding.h"
#include "script/scanner/symbols.h"

namespace frontend {
namespace {

// Turns evaluation outcomes into transcript entries and checks a replayed outcome against the
// recorded text. Both entryOf and sameOutcome convert the shown text from Latin-1 to UTF-8 and
// drop one final line feed, so a repeated result compares equal.
std::string withoutLineFeed(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

Entry entryOf(std::string_view source, const script::Outcome& outcome) {
  return {script::latin1ToUtf8(source), withoutLineFeed(script::latin1ToUtf8(outcome.shown())), outcome.failed};
}

std::string lostText(std::string_view typed, std::string_view input) {
  // Latin-1 shows what it lacks as "?"; the typographic symbols that the
  // language spells otherwise are no loss.
  if (input.find('?') == std::string_view::npos || input == script::rewriteSymbols(typed)) return {};
  return std::string(typed);
}

bool sameOutcome(const script::Outcome& now, std::string_view recorded) {
  if (withoutLineFeed(script::latin1ToUtf8(now.shown())) == recorded) return true;
  if (!now.failure) return false;
  // Works on a copy, so the caller's outcome keeps its Latin-1 message while the comparison runs
  // in UTF-8.
  script::Failure failure = *now.failure;
  failure.message = script::latin1ToUtf8(failure.message);
  return failure.shownAs(recorded);
}

const Entry* Transcript::newestResult() const {
  const auto newest = std::find_if(entries_.rbegin(), entries_.rend(),
                                   [](const Entry& entry) { return !entry.failed && !entry.skipped; });
  // The pointer leads into entries_, so it is good only until an add() or reserveMore() moves the
  // entries.
  return newest == entries_.rend() ? nullptr : &*newest;
}

}  // namespace frontend
