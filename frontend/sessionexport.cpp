// SPDX-License-Identifier: MIT
#include "frontend/sessionexport.h"

#include <algorithm>

namespace frontend {
namespace {

// The console's own lines: the echo, then the output and the note.
std::string plainText(const Transcript& transcript) {
  std::string text;
  for (const Entry& entry : transcript) {
    text += ">> " + entry.input + '\n';
    if (!entry.skipped) text += entry.output + '\n';
    if (!entry.note.empty()) text += entry.note + '\n';
  }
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
      default: out += c;
    }
  }
  return out;
}

std::string coloured(std::string_view color, std::string_view text) {
  return "<span style=\"color:" + std::string(color) + ";\">" + escaped(text) + "</span>";
}

// Each entry a paragraph as the console shows it: the echo with the input's
// line feed, the output (in the error colour when it failed) and the note
// in grey, each ended by a line break.
std::string html(const Transcript& transcript, std::string_view errorColor) {
  std::string page =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Brantel Calc session</title>\n</head>\n"
      "<body style=\"font-family: monospace;\">\n";
  for (const Entry& entry : transcript) {
    page += "<p>&gt;&gt; " + escaped(entry.input) + "\n<br>";
    if (!entry.skipped) page += entry.failed ? coloured(errorColor, entry.output) : escaped(entry.output);
    if (!entry.note.empty()) page += (entry.skipped ? "" : "<br>") + coloured(noteColor, entry.note);
    page += "<br></p>\n";
  }
  page += "</body>\n</html>\n";
  return page;
}

// A fenced block longer than any run of backticks in the text, so that
// nothing in it can close the fence.
std::string markdown(const Transcript& transcript) {
  const std::string text = plainText(transcript);
  std::size_t longest = 0;
  std::size_t run = 0;
  for (const char c : text) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
  return "# Brantel Calc session\n\n" + fence + "text\n" + text + fence + '\n';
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
