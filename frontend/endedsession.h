// SPDX-License-Identifier: MIT
// How an ended session is offered to be continued, in every front end's
// words: "today, 14:02 — 90 inputs: a = 3 … o.c".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "frontend/sessionfile.h"

namespace frontend {

// A moment in the reader's own time zone.
struct LocalTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
};

// When a session ended, seen from `now`: "today, 14:02", "yesterday,
// 09:15", or `date` (that day as the reader writes dates) and the time.
std::string whenText(const LocalTime& when, const LocalTime& now, std::string_view date);

// An input as a description quotes it: cut to at most 24 characters, the
// last of them "…", when it is longer.
std::string quotedInput(std::string_view input);

// A count with `separator` between groups of three digits ("1,234").
std::string groupedCount(std::size_t count, std::string_view separator);

// What an ended session holds, after when it ended: "today, 14:02 — 90
// inputs: a = 3 … o.c", the count grouped by `separator`.
std::string describeEnded(std::string_view when, const sessionfile::Summary& summary, std::string_view separator);

}  // namespace frontend
