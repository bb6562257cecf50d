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
  TokenHandle handle(new Token(tag), true);
  ++freshCount;
  return handle;
}

TokenHandle TokenHandle::number(double value) {
  TokenHandle handle(new NumberToken(value), true);
  ++freshCount;
  return handle;
}

TokenHandle TokenHandle::shared(const WordToken& word) { return TokenHandle(&word, false); }

TokenHandle::TokenHandle(TokenHandle&& other) noexcept
    : token_(std::exchange(other.token_, nullptr)), owned_(std::exchange(other.owned_, false)) {}

TokenHandle& TokenHandle::operator=(TokenHandle&& other) noexcept {
  if (this != &other) {
    reset();
    token_ = std::exchange(other.token_, nullptr);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

TokenHandle TokenHandle::copy() const {
  if (token_ == nullptr) return {};
  if (token_->tag == TokenTag::Number) return number(numberValue());
  if (token_->tag < 256) return character(token_->tag);
  return TokenHandle(token_, false);
}

void TokenHandle::reset() noexcept {
  const Token* token = std::exchange(token_, nullptr);
  if (!std::exchange(owned_, false)) return;
  if (token->tag == TokenTag::Number) {
    delete static_cast<const NumberToken*>(token);
  } else {
    delete token;
  }
  --freshCount;
}

std::int64_t TokenHandle::freshAlive() { return freshCount; }

}  // namespace script
