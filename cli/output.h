// SPDX-License-Identifier: MIT
// Buffered output to a file descriptor that remembers why a write failed,
// so that the program can report it instead of going on silently.
//
// Not a std::ostream: a standard stream (or stream buffer) builds the
// classic locale and every one of its facets when it is made, which here
// costs more at start-up than the first thousand lines of a script take,
// and the terminal companion writes nothing but bytes.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace cli {

class Output {
 public:
  // The least room a buffer has: enough for any text made in it.
  static constexpr std::size_t smallestSize = 64;

  explicit Output(int fd, std::size_t size = 1 << 16);
  // Into a string instead, appended to at every flush (for tests).
  explicit Output(std::string& text, std::size_t size = 1 << 16);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output();

  void write(std::string_view text) {
    if (text.size() <= static_cast<std::size_t>(end_ - next_)) {
      copyText(next_, text.data(), text.size());
      next_ += text.size();
    } else {
      writeLong(text);
    }
  }
  void put(char c) {
    if (next_ == end_) drain();
    *next_++ = c;
  }
  Output& operator<<(std::string_view text) {
    write(text);
    return *this;
  }
  Output& operator<<(char c) {
    put(c);
    return *this;
  }

  // Room for `size` bytes (at most smallestSize) in the buffer itself,
  // for text made straight where it goes; commit() then says where it ends.
  char* room(std::size_t size) {
    if (static_cast<std::size_t>(end_ - next_) < size) drain();
    return next_;
  }
  void commit(char* end) { next_ = end; }

  // Writes what is buffered; false once a write has failed.
  bool flush() { return drain(); }

  // The errno of the first failed write, or 0. After a failure everything
  // else written is dropped.
  int error() const { return error_; }

 private:
  // Copies `count` bytes; a short text (most results take 8 to 32 bytes) as
  // two fixed-size copies that overlap in the middle.
  static void copyText(char* to, const char* from, std::size_t count);
  void writeLong(std::string_view text);
  bool drain();

  int fd_ = -1;
  std::string* text_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  char* next_ = nullptr;
  char* end_ = nullptr;
  int error_ = 0;
};

inline void Output::copyText(char* to, const char* from, std::size_t count) {
  if (count >= 16 && count <= 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + count - 16, from + count - 16, 16);
  } else if (count >= 8 && count < 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + count - 8, from + count - 8, 8);
  } else {
    std::memcpy(to, from, count);
  }
}

}  // namespace cli
