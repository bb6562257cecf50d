// SPDX-License-Identifier: MIT
// Token records, tag numbers, the twelve shared static tokens, and the owning
// handle through which fresh tokens travel from the scanner to the cursor.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <utility>

namespace script {

// Tags below 256 are character codes taken as signed bytes; the named tags
// start at 256. The gaps (266, 268, 272, 273) belong to no token.
struct TokenTag {
  static constexpr std::int32_t And = 256;
  static constexpr std::int32_t Type = 257;
  static constexpr std::int32_t Break = 258;
  static constexpr std::int32_t Do = 259;
  static constexpr std::int32_t Else = 260;
  static constexpr std::int32_t Equal = 261;
  static constexpr std::int32_t False = 262;
  static constexpr std::int32_t GreaterEqual = 263;
  static constexpr std::int32_t Identifier = 264;
  static constexpr std::int32_t If = 265;
  static constexpr std::int32_t LessEqual = 267;
  static constexpr std::int32_t NotEqual = 269;
  static constexpr std::int32_t Number = 270;
  static constexpr std::int32_t Or = 271;
  static constexpr std::int32_t True = 274;
  static constexpr std::int32_t While = 275;
};

// Plain records without virtual operations: the tag alone tells which one a
// token is, so nothing may ever be deleted through a base pointer.
struct Token {
  std::int32_t tag;
  explicit Token(std::int32_t tag) : tag(tag) {}
};

struct WordToken : Token {
  std::string lexeme;
  // The word's number among those its scanner made, counted from 1, so that
  // tables about words can be plain arrays; 0 for the shared words.
  std::uint32_t index = 0;
  WordToken(std::string lexeme, std::int32_t tag, std::uint32_t index = 0)
      : Token(tag), lexeme(std::move(lexeme)), index(index) {}
};

struct TypeToken : WordToken {
  std::int32_t width;
  TypeToken(std::string lexeme, std::int32_t width)
      : WordToken(std::move(lexeme), TokenTag::Type), width(width) {}
};

struct NumberToken : Token {
  double value;
  explicit NumberToken(double value) : Token(TokenTag::Number), value(value) {}
};

// Character and number tokens are fresh: made anew for every occurrence and
// owned by whoever holds them. Every other token is shared.
constexpr bool isFreshTag(std::int32_t tag) { return tag < 256 || tag == TokenTag::Number; }
inline bool isFresh(const Token& token) { return isFreshTag(token.tag); }

// The twelve word tokens of static storage duration.
struct SharedTokens {
  WordToken andAnd{"&&", TokenTag::And};
  WordToken orOr{"||", TokenTag::Or};
  WordToken equal{"==", TokenTag::Equal};
  WordToken notEqual{"!=", TokenTag::NotEqual};
  WordToken lessEqual{"<=", TokenTag::LessEqual};
  WordToken greaterEqual{">=", TokenTag::GreaterEqual};
  WordToken trueWord{"true", TokenTag::True};
  WordToken falseWord{"false", TokenTag::False};
  TypeToken boolType{"Bool", 1};
  TypeToken charType{"Char", 1};
  TypeToken intType{"int", 4};
  TypeToken floatType{"Float", 8};
};
const SharedTokens& sharedTokens();

// A reference to a token that owns it exactly when it is fresh. A fresh
// token lives inside the handle itself (a character token in the Token part
// of the slot, a number token in the whole of it), so making and releasing
// one costs no allocation; moving the handle passes the token on. A shared
// token is only referred to, never released. The handle keeps the tag of
// every token it refers to in its own slot, so that the question asked most
// often, which token this is, is one comparison.
class TokenHandle {
 public:
  TokenHandle() noexcept { slot_.tag = emptyTag; }
  static TokenHandle character(std::int32_t tag);
  static TokenHandle number(double value);
  static TokenHandle shared(const WordToken& word);
  // The same, made in a handle that is empty.
  void setCharacter(std::int32_t tag);
  void setNumber(double value);
  void setShared(const WordToken& word);

  TokenHandle(TokenHandle&& other) noexcept;
  TokenHandle& operator=(TokenHandle&& other) noexcept;
  TokenHandle(const TokenHandle&) = delete;
  TokenHandle& operator=(const TokenHandle&) = delete;
  ~TokenHandle() { reset(); }

  // What the cursor's record keeps: a new fresh token with the same tag and
  // value, or the very same shared token.
  TokenHandle copy() const;
  void reset() noexcept;

  explicit operator bool() const { return slot_.tag != emptyTag; }
  const Token* get() const {
    if (shared_ != nullptr) return shared_;
    return *this ? &slot_ : nullptr;
  }
  const Token& operator*() const { return *get(); }
  const Token* operator->() const { return get(); }

  // False when the handle is empty.
  bool is(std::int32_t tag) const { return slot_.tag == tag; }
  bool isFresh() const { return shared_ == nullptr && *this; }
  // Only for a word token.
  const WordToken& word() const { return *shared_; }
  const std::string& lexeme() const { return word().lexeme; }
  double numberValue() const { return slot_.value; }

#ifdef BRANTEL_TOKEN_ACCOUNTING
  // Fresh tokens alive on this thread; tests use it to see that every fresh
  // token is released exactly once. Counted only in builds with tests or
  // the fuzzer: a handle is touched for every token, and the count is
  // nothing a user sees.
  static std::int64_t freshAlive() { return freshCount_; }
#endif

 private:
  // No token has this tag: the handle is empty.
  static constexpr std::int32_t emptyTag = INT32_MIN;
  NumberToken slot_{0};
  const WordToken* shared_ = nullptr;
  static void countFresh([[maybe_unused]] std::int64_t change) {
#ifdef BRANTEL_TOKEN_ACCOUNTING
    freshCount_ += change;
#endif
  }
#ifdef BRANTEL_TOKEN_ACCOUNTING
  // Constant-initialised here, so that every use reads the thread's own
  // counter directly.
  static inline thread_local std::int64_t freshCount_ = 0;
#endif
};

// Handles move on every token the cursor touches: defined here, so that they
// are inlined.

inline void TokenHandle::setCharacter(std::int32_t tag) {
  slot_.tag = tag;
  countFresh(1);
}

inline void TokenHandle::setNumber(double value) {
  slot_.tag = TokenTag::Number;
  slot_.value = value;
  countFresh(1);
}

inline void TokenHandle::setShared(const WordToken& word) {
  slot_.tag = word.tag;
  shared_ = &word;
}

inline TokenHandle TokenHandle::character(std::int32_t tag) {
  TokenHandle handle;
  handle.setCharacter(tag);
  return handle;
}

inline TokenHandle TokenHandle::number(double value) {
  TokenHandle handle;
  handle.setNumber(value);
  return handle;
}

inline TokenHandle TokenHandle::shared(const WordToken& word) {
  TokenHandle handle;
  handle.setShared(word);
  return handle;
}

inline TokenHandle::TokenHandle(TokenHandle&& other) noexcept : slot_(other.slot_), shared_(other.shared_) {
  other.slot_.tag = emptyTag;
  other.shared_ = nullptr;
}

inline TokenHandle& TokenHandle::operator=(TokenHandle&& other) noexcept {
  if (this != &other) {
    reset();
    slot_ = other.slot_;
    shared_ = other.shared_;
    other.slot_.tag = emptyTag;
    other.shared_ = nullptr;
  }
  return *this;
}

inline TokenHandle TokenHandle::copy() const {
  TokenHandle handle;
  handle.slot_ = slot_;
  handle.shared_ = shared_;
  if (isFresh()) countFresh(1);
  return handle;
}

inline void TokenHandle::reset() noexcept {
  if (isFresh()) countFresh(-1);
  slot_.tag = emptyTag;
  shared_ = nullptr;
}

}  // namespace script
