// SPDX-License-Identifier: MIT
#include "frontend/history.h"

#include <algorithm>

#include "frontend/file.h"

namespace frontend {
namespace {

// The line editor's own history files begin so; their entries are encoded
// with octal escapes (a blank is "\040").
constexpr std::string_view editorHeader = "_HiStOrY_V2_";

// How long an append waits for another window or terminal that holds the
// lock; holders keep it for one short write, or one compaction.
constexpr int lockWait = 5'000;

// The end of a regular file, back to the start of the line that begins its
// last `lines` lines, but never more than `maxBytes`; a first line that was
// cut is dropped. `whole` tells whether the whole file was read.
std::string readTail(const std::string& path, std::size_t lines, std::int64_t maxBytes, bool& whole) {
  whole = false;
  const File file(path, File::Mode::Read);
  const std::int64_t size = file.size();
  if (!file.isRegular() || size < 0) return {};
  std::string tail;
  std::int64_t start = size;
  std::size_t feeds = 0;
  constexpr std::int64_t chunk = 64 * 1024;
  while (start > 0 && feeds <= lines && size - start < maxBytes) {
    const std::int64_t from = std::max<std::int64_t>(0, start - chunk);
    std::string piece;
    if (!file.readAt(from, std::size_t(start - from), piece)) break;
    feeds += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
    tail.insert(0, piece);
    start = from;
  }
  whole = start == 0;
  if (!whole) {
    const std::size_t firstFeed = tail.find('\n');
    tail.erase(0, firstFeed == std::string::npos ? tail.size() : firstFeed + 1);
  }
  return tail;
}

// The lines of the text; a last line without its line feed was torn by a
// write that failed part-way, and is not one.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t feed = text.find('\n'); feed != std::string_view::npos; feed = text.find('\n')) {
    const std::string_view line = text.substr(0, feed);
    if (!line.empty()) lines.push_back(line);
    text.remove_prefix(feed + 1);
  }
  return lines;
}
bool isOctal(char c) { return c >= '0' && c <= '7'; }

// An entry of the line editor's format: "\ooo" is the byte with that octal
// value, a backslash before anything else stands for that character.
std::string decodeEditorLine(std::string_view line) {
  std::string input;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      input += line[i];
    } else if (i + 3 < line.size() && isOctal(line[i + 1]) && isOctal(line[i + 2]) && isOctal(line[i + 3])) {
      input += static_cast<char>(((line[i + 1] - '0') << 6) | ((line[i + 2] - '0') << 3) | (line[i + 3] - '0'));
      i += 3;
    } else {
      input += line[++i];
    }
  }
  return input;
}

}  // namespace

std::string HistoryFile::encode(std::string_view input) {
  std::string line;
  line.reserve(input.size());
  for (const char c : input) {
    switch (c) {
      case '\\': line += "\\\\"; break;
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      default: line += c;
    }
  }
  return line;
}

std::string HistoryFile::decode(std::string_view line) {
  std::string input;
  input.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      input += line[i];
      continue;
    }
    const char next = line[++i];
    input += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return input;
}

// Saved entries are at most `HistoryWalk::longestSaved` bytes, so the newest thousand
// fit in this; a larger file costs no more.
constexpr std::int64_t mostRead = std::int64_t{64} << 20;

std::vector<std::string> HistoryFile::read() {
  bool whole = false;
  const std::string tail = readTail(path_, capacity, mostRead, whole);
  std::vector<std::string_view> lines = splitLines(tail);
  const bool editorFormat = whole && !lines.empty() && lines.front() == editorHeader;
  if (editorFormat) lines.erase(lines.begin());
  // Rewritten in this format before anything is added to it.
  inEditorFormat_ = editorFormat;
  // Unknown when the file was not read whole: compact at the next input.
  linesKnown_ = whole ? lines.size() : 2 * capacity;
  if (lines.size() > capacity) lines.erase(lines.begin(), lines.end() - capacity);
  std::vector<std::string> inputs;
  inputs.reserve(lines.size());
  for (const std::string_view line : lines) inputs.push_back(editorFormat ? decodeEditorLine(line) : decode(line));
  return inputs;
}

bool HistoryFile::append(std::string_view input) {
  if (path_.empty()) return false;
  // A lock that cannot be made (a full disk) fails at once; the input is
  // still appended, whole or not at all.
  const FileLock lock(path_ + ".lock", lockWait);
  if (lock.held() && inEditorFormat_) compact();
  {
    File file(path_, File::Mode::Append);
    if (!file.isRegular() || !file.appendWhole(encode(input) + '\n')) return false;
  }
  ++linesKnown_;
  if (lock.held() && linesKnown_ >= 2 * capacity) compact();
  return true;
}

// Rewrites the file with its newest entries, whichever session wrote them,
// through a new file put in its place; called with the lock held. A file
// still in the line editor's format is rewritten in this one.
void HistoryFile::compact() {
  const std::vector<std::string> newest = read();
  std::string text;
  for (const std::string& input : newest) text += encode(input) + '\n';
  if (replaceFile(path_, text).empty()) linesKnown_ = newest.size();
}

}  // namespace frontend
