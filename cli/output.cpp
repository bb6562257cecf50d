// SPDX-License-Identifier: MIT
#include "cli/output.h"

#include <algorithm>
#include <cerrno>


#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace cli {
namespace {

long writeSome(int fd, const char* data, std::size_t size) {
#ifdef _WIN32
  return _write(fd, data, static_cast<unsigned>(size));
#else
  return static_cast<long>(::write(fd, data, size));
#endif
}

}  // namespace

// The buffer is left uninitialised: its pages are first touched when output
// reaches them, so an output that is hardly used costs no memory.
Output::Output(int fd, std::size_t size) : fd_(fd) {
  size = std::max(size, smallestSize);
  buffer_ = std::make_unique_for_overwrite<char[]>(size);
  next_ = buffer_.get();
  end_ = buffer_.get() + size;
}

Output::Output(std::string& text, std::size_t size) : Output(-1, size) { text_ = &text; }

Output::~Output() { flush(); }

bool Output::drain() {
  if (text_ != nullptr) {
    text_->append(buffer_.get(), next_);
    next_ = buffer_.get();
    return true;
  }
  const char* next = buffer_.get();
  const char* const end = next_;
  while (error_ == 0 && next < end) {
    const long written = writeSome(fd_, next, static_cast<std::size_t>(end - next));
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
    } else {
      next += written;
    }
  }
  next_ = buffer_.get();
  return error_ == 0;
}

// A text that does not fit in what is left of the buffer: the buffer is
// written first, then the text is copied into it, or, when it is longer than
// the whole buffer, written in pieces of the buffer's size.
void Output::writeLong(std::string_view text) {
  drain();
  const auto room = static_cast<std::size_t>(end_ - next_);
  while (text.size() > room) {
    std::memcpy(next_, text.data(), room);
    next_ = end_;
    text.remove_prefix(room);
    drain();
  }
  std::memcpy(next_, text.data(), text.size());
  next_ += text.size();
}

}  // namespace cli
