// SPDX-License-Identifier: MIT
#include "frontend/sessionexport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace frontend {
namespace {

// The marks at `at` entries: each said before the entry it comes before.
template <typename Say>
void sayMarks(const Transcript& transcript, std::size_t at, std::size_t& next, Say say) {
  const std::vector<Mark>& marks = transcript.marks();
  for (; next < marks.size() && marks[next].at <= at; ++next) say(marks[next].text);
}

// An entry as the console shows it: the echo, then the output; a note is
// set apart from the output, in brackets on a line of its own.
std::string entryText(const Entry& entry) {
  std::string text = ">> " + entry.input + '\n';
  if (!entry.skipped) text += entry.output + '\n';
  if (!entry.note.empty()) text += "  [" + entry.note + "]\n";
  return text;
}

// The console's lines, each mark on a line of its own between them.
std::string plainText(const Transcript& transcript) {
  std::string text;
  std::size_t mark = 0;
  const auto say = [&](const std::string& said) { text += "--- " + said + " ---\n"; };
  for (std::size_t i = 0; i < transcript.size(); ++i) {
    sayMarks(transcript, i, mark, say);
    text += entryText(transcript[i]);
  }
  sayMarks(transcript, transcript.size(), mark, say);
  return text;
}

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Each entry a paragraph as the console shows it, its blanks and line
// breaks kept: the echo, the output (in the error colour when it failed)
// and the note in grey. Every text is escaped; a mark is a paragraph of
// its own.
std::string html(const Transcript& transcript, std::string_view errorColor) {
  std::string page =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Brantel Calc session</title>\n<style>\n"
      "body { font-family: monospace; }\np { white-space: pre-wrap; }\n.error { color: " +
      escaped(errorColor) + "; }\n.note { color: " + noteColor +
      "; }\n.mark { color: " + noteColor + "; font-style: italic; border-bottom: 1px solid " + noteColor +
      "; }\n</style>\n</head>\n<body>\n";
  std::size_t mark = 0;
  const auto say = [&](const std::string& said) { page += "<p class=\"mark\">" + escaped(said) + "</p>\n"; };
  for (std::size_t i = 0; i < transcript.size(); ++i) {
    sayMarks(transcript, i, mark, say);
    const Entry& entry = transcript[i];
    page += "<p>&gt;&gt; " + escaped(entry.input);
    if (!entry.skipped) {
      page += entry.failed ? "\n<span class=\"error\">" + escaped(entry.output) + "</span>" : '\n' + escaped(entry.output);
    }
    if (!entry.note.empty()) page += "\n<span class=\"note\">" + escaped(entry.note) + "</span>";
    page += "</p>\n";
  }
  sayMarks(transcript, transcript.size(), mark, say);
  page += "</body>\n</html>\n";
  return page;
}

// The characters that would format a Markdown paragraph, taken as
// themselves.
std::string markdownEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (std::string_view("\\`*_[]<>").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// The entries in fenced blocks longer than any run of backticks in them, so
// that nothing in them can close the fence; each mark a paragraph between
// two blocks.
std::string markdown(const Transcript& transcript) {
  std::size_t longest = 0;
  for (const Entry& entry : transcript) {
    const std::string text = entryText(entry);
    std::size_t run = 0;
    for (const char c : text) {
      run = c == '`' ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
  std::string page = "# Brantel Calc session\n\n";
  bool inBlock = false;
  std::size_t mark = 0;
  const auto say = [&](const std::string& said) {
    if (inBlock) page += fence + "\n\n";
    inBlock = false;
    page += '*' + markdownEscaped(said) + "*\n\n";
  };
  for (std::size_t i = 0; i < transcript.size(); ++i) {
    sayMarks(transcript, i, mark, say);
    if (!inBlock) page += fence + "text\n";
    inBlock = true;
    page += entryText(transcript[i]);
  }
  sayMarks(transcript, transcript.size(), mark, say);
  if (inBlock) page += fence + '\n';
  return page;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  text.remove_prefix(text.size() - ending.size());
  return std::equal(text.begin(), text.end(), ending.begin(),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b; });
}

}  // namespace

ExportFormat exportFormatFor(std::string_view path) {
  if (endsWithIgnoringCase(path, ".html") || endsWithIgnoringCase(path, ".htm")) return ExportFormat::Html;
  if (endsWithIgnoringCase(path, ".md") || endsWithIgnoringCase(path, ".markdown")) return ExportFormat::Markdown;
  return ExportFormat::Text;
}

std::string exported(const Transcript& transcript, ExportFormat format, std::string_view errorColor) {
  switch (format) {
    case ExportFormat::Html: return html(transcript, errorColor);
    case ExportFormat::Markdown: return markdown(transcript);
    case ExportFormat::Text: break;
  }
  return plainText(transcript);
}

}  // namespace frontend
