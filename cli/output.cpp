// SPDX-License-Identifier: MIT
#include "cli/output.h"

#include <algorithm>
#include <cerrno>

#include "script/runtime/format.h"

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
// reaches them, so an output that is hardly used costs no memory. It holds
// a number's longest text at least.
Output::Output(int fd, std::size_t size) : fd_(fd) {
  size = std::max(size, script::numberRoom);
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

// The text is written straight into the buffer, where it goes, with room
// left for its longest form; copying it there would first wait for the
// narrower stores that made it.
void Output::writeNumberLine() {
  hasNumber_ = false;
  if (static_cast<std::size_t>(end_ - next_) < script::numberRoom) drain();
  char* const end = script::writeNumber(number_, next_);
  *end = '\n';
  next_ = end + 1;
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
