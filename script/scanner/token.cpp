// SPDX-License-Identifier: MIT
#include "script/scanner/token.h"

#include <utility>

namespace script {
namespace {
thread_local std::int64_t freshCount = 0;
}

const SharedTokens& sharedTokens() {
  static const SharedTokens tokens;
  return tokens;
}

TokenHandle TokenHandle::character(std::int32_t tag) {
  TokenHandle handle;
  handle.fresh_.tag = tag;
  handle.owned_ = true;
  ++freshCount;
  return handle;
}

TokenHandle TokenHandle::number(double value) {
  TokenHandle handle;
  handle.fresh_.value = value;
  handle.owned_ = true;
  ++freshCount;
  return handle;
}

TokenHandle TokenHandle::shared(const WordToken& word) {
  TokenHandle handle;
  handle.shared_ = &word;
  return handle;
}

TokenHandle::TokenHandle(TokenHandle&& other) noexcept
    : shared_(std::exchange(other.shared_, nullptr)),
      fresh_(other.fresh_),
      owned_(std::exchange(other.owned_, false)) {}

TokenHandle& TokenHandle::operator=(TokenHandle&& other) noexcept {
  if (this != &other) {
    reset();
    shared_ = std::exchange(other.shared_, nullptr);
    fresh_ = other.fresh_;
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

TokenHandle TokenHandle::copy() const {
  if (!owned_) {
    TokenHandle handle;
    handle.shared_ = shared_;
    return handle;
  }
  return fresh_.tag == TokenTag::Number ? number(fresh_.value) : character(fresh_.tag);
}

void TokenHandle::reset() noexcept {
  shared_ = nullptr;
  if (std::exchange(owned_, false)) --freshCount;
}

std::int64_t TokenHandle::freshAlive() { return freshCount; }

}  // namespace script
