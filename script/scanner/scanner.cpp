// SPDX-License-Identifier: MIT
#include "script/scanner/scanner.h"

#include <charconv>
#include <system_error>
#include <utility>

#include "script/runtime/errors.h"
#include "script/scanner/chars.h"

namespace script {
namespace {

// The byte as a signed 8-bit value, widened: bytes from 0x80 give -128..-1.
std::int32_t charTag(char c) { return static_cast<std::int32_t>(static_cast<signed char>(c)); }

const WordToken* twoCharOperator(char first, char second) {
  const SharedTokens& shared = sharedTokens();
  switch (first) {
    case '!': return second == '=' ? &shared.notEqual : nullptr;
    case '<': return second == '=' ? &shared.lessEqual : nullptr;
    case '=': return second == '=' ? &shared.equal : nullptr;
    case '>': return second == '=' ? &shared.greaterEqual : nullptr;
    case '&': return second == '&' ? &shared.andAnd : nullptr;
    case '|': return second == '|' ? &shared.orOr : nullptr;
    default: return nullptr;
  }
}

bool startsOperator(char c) {
  return c == '!' || c == '&' || c == '<' || c == '=' || c == '>' || c == '|';
}

}  // namespace

Scanner::Scanner() {
  spare_.reserve(maxSpare);
  made_.push_back(std::make_unique<WordToken>("if", TokenTag::If, 1));
  made_.push_back(std::make_unique<WordToken>("else", TokenTag::Else, 2));
  made_.push_back(std::make_unique<WordToken>("while", TokenTag::While, 3));
  made_.push_back(std::make_unique<WordToken>("do", TokenTag::Do, 4));
  made_.push_back(std::make_unique<WordToken>("break", TokenTag::Break, 5));
  for (const auto& word : made_) reserve(*word);
  const SharedTokens& shared = sharedTokens();
  reserve(shared.trueWord);
  reserve(shared.falseWord);
  reserve(shared.boolType);
  reserve(shared.charType);
  reserve(shared.intType);
  reserve(shared.floatType);
}

void Scanner::reserve(const WordToken& word) { words.insert_or_assign(word.lexeme, &word); }

Scanner::Checkpoint Scanner::checkpoint() {
  return Checkpoint{line, peek, std::exchange(text_, {}), std::exchange(position_, 0), made_.size()};
}

void Scanner::rollback(Checkpoint&& saved) noexcept {
  while (made_.size() > saved.made) {
    auto node = words.extract(made_.back()->lexeme);
    if (spare_.size() < maxSpare) spare_.push_back(Spare{std::move(node), std::move(made_.back())});
    made_.pop_back();
  }
  line = saved.line;
  peek = saved.peek;
  text_ = std::move(saved.text);
  position_ = saved.position;
}

void Scanner::readChar() {
  if (sourceEmpty()) throw EndOfInput();
  peek = text_[position_++];
}

TokenHandle Scanner::scan() {
  while (isBlank(peek)) readChar();
  if (startsOperator(peek)) {
    const char first = peek;
    readChar();
    if (const WordToken* op = twoCharOperator(first, peek)) {
      peek = ' ';
      return TokenHandle::shared(*op);
    }
    return TokenHandle::character(charTag(first));
  }
  if (isDigit(peek)) return scanNumber();
  if (isWordStart(peek)) return scanWord();
  if (peek == '\n') ++line;
  TokenHandle token = TokenHandle::character(charTag(peek));
  peek = ' ';
  return token;
}

TokenHandle Scanner::scanNumber() {
  buffer_.clear();
  // Collecting is more generous than converting: 1.2.3 is collected whole
  // and then rejected, so that it fails as one numeral.
  while (isDigit(peek) || peek == '.') {
    buffer_ += peek;
    readChar();
  }
  if (peek == 'e' || peek == 'E') {
    buffer_ += peek;
    readChar();
    if (peek == '+' || peek == '-') {
      buffer_ += peek;
      readChar();
    }
    while (isDigit(peek) || peek == '.') {
      buffer_ += peek;
      readChar();
    }
  }
  double value = 0;
  if (!convertNumeral(buffer_, value)) throw ScriptError(messages::badNumber);
  return TokenHandle::number(value);
}

TokenHandle Scanner::scanWord() {
  buffer_.clear();
  do {
    buffer_ += peek;
    readChar();
  } while (isWordPart(peek));
  if (auto found = words.find(buffer_); found != words.end()) {
    return TokenHandle::shared(*found->second);
  }
  for (auto spare = spare_.begin(); spare != spare_.end(); ++spare) {
    if (spare->token->lexeme != buffer_) continue;
    spare->token->index = static_cast<std::uint32_t>(made_.size() + 1);
    made_.push_back(std::move(spare->token));
    words.insert(std::move(spare->node));
    spare_.erase(spare);
    return TokenHandle::shared(*made_.back());
  }
  made_.push_back(std::make_unique<WordToken>(buffer_, TokenTag::Identifier, static_cast<std::uint32_t>(made_.size() + 1)));
  const WordToken& word = *made_.back();
  words.emplace(word.lexeme, &word);
  return TokenHandle::shared(word);
}

bool convertNumeral(std::string_view numeral, double& value) {
  // Check the form first: from_chars alone would take "1e" as 1.
  std::size_t i = 0;
  const std::size_t n = numeral.size();
  const auto digitsFrom = [&](std::size_t at) {
    while (at < n && isDigit(numeral[at])) ++at;
    return at;
  };
  std::size_t end = digitsFrom(0);
  if (end == 0) return false;
  const std::size_t integerDigits = end;
  std::size_t fractionBegin = end;
  std::size_t fractionEnd = end;
  if (end < n && numeral[end] == '.') {
    fractionBegin = end + 1;
    fractionEnd = digitsFrom(fractionBegin);
    end = fractionEnd;
  }
  long long exponent = 0;
  if (end < n && (numeral[end] == 'e' || numeral[end] == 'E')) {
    i = end + 1;
    bool negative = false;
    if (i < n && (numeral[i] == '+' || numeral[i] == '-')) negative = numeral[i++] == '-';
    const std::size_t exponentEnd = digitsFrom(i);
    if (exponentEnd == i) return false;
    for (std::size_t k = i; k < exponentEnd; ++k) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (numeral[k] - '0');
    }
    if (negative) exponent = -exponent;
    end = exponentEnd;
  }
  if (end != n) return false;

  double result = 0;
  const auto [ptr, ec] = std::from_chars(numeral.data(), numeral.data() + n, result,
                                         std::chars_format::general);
  if (ec == std::errc() && ptr == numeral.data() + n) {
    value = result;
    return true;
  }
  if (ec != std::errc::result_out_of_range) return false;

  // Out of range means overflow or underflow; tell them apart by the decimal
  // exponent of the first non-zero digit. Only overflow is an error.
  long long leading = -1;
  for (std::size_t k = 0; k < integerDigits; ++k) {
    if (numeral[k] != '0') {
      leading = static_cast<long long>(integerDigits - k) - 1;
      break;
    }
  }
  if (leading < 0) {
    for (std::size_t k = fractionBegin; k < fractionEnd; ++k) {
      if (numeral[k] != '0') {
        leading = -static_cast<long long>(k - fractionBegin) - 1;
        break;
      }
    }
  }
  if (leading + exponent > 0) return false;
  value = 0;
  return true;
}

}  // namespace script
