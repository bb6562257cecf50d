// SPDX-License-Identifier: MIT
// An output stream buffer over a file descriptor that remembers why a write
// failed, so that the program can report it instead of going on silently.
#pragma once

#include <cstddef>
#include <memory>
#include <streambuf>

namespace cli {

class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd, std::size_t size = 1 << 16);
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
  ~DescriptorBuffer() override;

  // The errno of the first failed write, or 0. After a failure everything
  // else written is dropped.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char_type* text, std::streamsize count) override;
  int sync() override;

 private:
  bool drain();

  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_;
  int error_ = 0;
};

}  // namespace cli
