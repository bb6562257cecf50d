// SPDX-License-Identifier: MIT
#include "cli/output.h"

#include <cerrno>
#include <cstring>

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
// reaches them, so a stream that is hardly used costs no memory.
DescriptorBuffer::DescriptorBuffer(int fd, std::size_t size)
    : fd_(fd), buffer_(std::make_unique_for_overwrite<char[]>(size)), size_(size) {
  setp(buffer_.get(), buffer_.get() + size_);
}

DescriptorBuffer::~DescriptorBuffer() { drain(); }

bool DescriptorBuffer::drain() {
  const char* next = pbase();
  const char* const end = pptr();
  while (error_ == 0 && next < end) {
    const long written = writeSome(fd_, next, static_cast<std::size_t>(end - next));
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
    } else {
      next += written;
    }
  }
  setp(buffer_.get(), buffer_.get() + size_);
  return error_ == 0;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type ch) {
  if (!drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
  }
  return traits_type::not_eof(ch);
}

namespace {

// Copies `count` bytes; a short text (most results take 8 to 32 bytes) as
// two fixed-size copies that overlap in the middle.
void copyText(char* to, const char* from, std::size_t count) {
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

}  // namespace

// A text that fits is copied in one go; the general loop of the base class
// handles the rest, a character at a time where the buffer is full.
std::streamsize DescriptorBuffer::xsputn(const char_type* text, std::streamsize count) {
  if (count <= epptr() - pptr()) {
    copyText(pptr(), text, static_cast<std::size_t>(count));
    pbump(static_cast<int>(count));
    return count;
  }
  return std::streambuf::xsputn(text, count);
}

int DescriptorBuffer::sync() { return drain() ? 0 : -1; }

}  // namespace cli
