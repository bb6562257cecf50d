// SPDX-License-Identifier: MIT
#include "cli/history.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace cli {
namespace {

// The line editor's own history files begin so; their entries are encoded
// with octal escapes (a blank is "\040").
constexpr std::string_view editorHeader = "_HiStOrY_V2_";

// A file descriptor that is closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Serialises the sessions' writes to one history file, so that an append
// never lands in a file that another session is replacing. Waits up to five
// seconds; a lock that cannot be had lets the write go ahead alone rather
// than lose the input. The kernel lets go of it when its holder ends.
class FileLock {
 public:
  explicit FileLock(const std::string& path)
      : file_(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (!file_.valid()) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(held_ = ::flock(file_.get(), LOCK_EX | LOCK_NB) == 0) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~FileLock() {
    if (held_) ::flock(file_.get(), LOCK_UN);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return held_; }

 private:
  Descriptor file_;
  bool held_ = false;
};

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

// The end of a regular file, back to the start of the line that begins its
// last `lines` lines, but never more than `maxBytes`; a first line that was
// cut is dropped. `whole` tells whether the whole file was read.
std::string readTail(const std::string& path, std::size_t lines, off_t maxBytes, bool& whole) {
  whole = false;
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  std::string tail;
  off_t start = info.st_size;
  std::size_t feeds = 0;
  constexpr off_t chunk = 64 * 1024;
  while (start > 0 && feeds <= lines && info.st_size - start < maxBytes) {
    const off_t from = std::max<off_t>(0, start - chunk);
    std::string piece(static_cast<std::size_t>(start - from), '\0');
    if (::pread(file.get(), piece.data(), piece.size(), from) != static_cast<ssize_t>(piece.size())) break;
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

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    const std::string_view line = text.substr(0, feed);
    if (!line.empty()) lines.push_back(line);
    if (feed == std::string_view::npos) break;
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

// Saved entries are at most `longestSaved` bytes, so the newest thousand
// fit in this; a larger file costs no more.
constexpr off_t mostRead = off_t{64} << 20;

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

void HistoryFile::append(std::string_view input) {
  if (path_.empty() || input.size() > longestSaved) return;
  const FileLock lock(path_);
  if (lock.held() && inEditorFormat_) compact();
  {
    const Descriptor file(::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600));
    struct stat info {};
    if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (!writeAll(file.get(), encode(input) + '\n')) return;
  }
  ++linesKnown_;
  if (lock.held() && linesKnown_ >= 2 * capacity) compact();
}

// Rewrites the file with its newest entries, whichever session wrote them,
// through a new file put in its place; called with the lock held. A file
// still in the line editor's format is rewritten in this one.
void HistoryFile::compact() {
  const std::vector<std::string> newest = read();
  const std::string fresh = path_ + ".new";
  {
    const Descriptor file(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!file.valid()) return;
    std::string text;
    for (const std::string& input : newest) text += encode(input) + '\n';
    if (!writeAll(file.get(), text) || ::fsync(file.get()) != 0) {
      ::unlink(fresh.c_str());
      return;
    }
  }
  if (::rename(fresh.c_str(), path_.c_str()) != 0) {
    ::unlink(fresh.c_str());
    return;
  }
  linesKnown_ = newest.size();
}

}  // namespace cli
