// SPDX-License-Identifier: MIT
#include "frontend/endedsession.h"

#include <string>

namespace frontend {
namespace {

// An input in a description is cut to this many characters.
constexpr std::size_t longestQuoted = 24;

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar
// (Howard Hinnant's days_from_civil).
long daysOf(int year, int month, int day) {
  // Years are counted from March, which puts the leap day at the very end; January and February
  // belong to the year before.
  year -= month <= 2 ? 1 : 0;
  // Division truncates toward zero, so negative years are shifted first to round down: year -1
  // falls in era -1, not 0.
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yearOfEra = year - era * 400;
  // March is month 0 here. For 1 May the month is 2 and (153 * 2 + 2) / 5 = 61, the 31 days of
  // March and 30 of April.
  const long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146097 days; the last number moves day zero from 1 March of year 0 to
  // 1970-01-01.
  return era * 146097 + dayOfEra - 719468;
}

std::string twoDigits(int n) { return {char('0' + n / 10 % 10), char('0' + n % 10)}; }

bool continues(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string whenText(const LocalTime& when, const LocalTime& now, std::string_view date) {
  const std::string time = twoDigits(when.hour) + ':' + twoDigits(when.minute);
  // Calendar days, not hours passed: 23:59 seen at 00:01 is already yesterday. A date later than
  // now gives a negative count and is shown by its date.
  const long days = daysOf(now.year, now.month, now.day) - daysOf(when.year, when.month, when.day);
  if (days == 0) return "today, " + time;
  if (days == 1) return "yesterday, " + time;
  return std::string(date) + ", " + time;
}

std::string quotedInput(std::string_view input) {
  // Characters are counted as UTF-8 sequences, not bytes.
  std::size_t characters = 0;
  std::size_t cut = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (continues(input[i])) continue;
    // Remembers where the 24th character starts. If a 25th follows, the text is cut there, so 23
    // characters and the ellipsis make 24; an input of exactly 24 is returned whole.
    if (characters == longestQuoted - 1) cut = i;
    if (++characters > longestQuoted) return std::string(input.substr(0, cut)) + "\u2026";
  }
  return std::string(input);
}

std::string groupedCount(std::size_t count, std::string_view separator) {
  const std::string digits = std::to_string(count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in where the digits still to come are a multiple of three: 1234567 gets one
    // before the 2 and one before the 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += separator;
    text += digits[i];
  }
  return text;
}

std::string describeEnded(std::string_view when, const sessionfile::Summary& summary, std::string_view separator) {
  std::string text(when);
  text += " \u2014 ";
  text += summary.inputs == 1 ? std::string("1 input") : groupedCount(summary.inputs, separator) + " inputs";
  text += ": " + quotedInput(summary.first);
  // With a single input, first already shows it, so last is left out.
  if (summary.inputs > 1) text += " \u2026 " + quotedInput(summary.last);
  return text;
}

}  // namespace frontend
