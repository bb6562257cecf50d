// SPDX-License-Identifier: MIT
#include "script/scanner/scanner.h"

#include <array>
#include <utility>

#include "script/inlining.h"
#include "script/runtime/budget.h"
#include "script/runtime/charconv.h"
#include "script/runtime/errors.h"
#include "script/scanner/chars.h"

namespace script {
namespace {

// The byte as a signed 8-bit value, widened: bytes from 0x80 give -128..-1.
std::int32_t charTag(char c) { return static_cast<std::int32_t>(static_cast<signed char>(c)); }

const WordToken* twoCharOperator(char first, char second) {
  // Every two-character operator ends in '=', '&' or '|'; most operators
  // are followed by a blank.
  if (second != '=' && second != '&' && second != '|') return nullptr;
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

// What a token's first character starts, by table: one look-up and one
// jump per token instead of a test per kind.
enum class Start : std::uint8_t { Character, Word, Number, Operator, LineFeed };
constexpr std::array<Start, 256> starts = [] {
  std::array<Start, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    auto& start = table[static_cast<std::size_t>(c)];
    if (isWordStart(ch)) start = Start::Word;
    else if (isDigit(ch)) start = Start::Number;
    else if (ch == '!' || ch == '&' || ch == '<' || ch == '=' || ch == '>' || ch == '|') start = Start::Operator;
    else if (ch == '\n') start = Start::LineFeed;
  }
  return table;
}();

}  // namespace

Scanner::Scanner(MemoryBudget& budget) : budget_(&budget) {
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

void Scanner::reserve(const WordToken& word) {
  words.insert_or_assign(word.lexeme, &word);
  forgetRecentWords();
}

Scanner::Checkpoint Scanner::checkpoint() {
  return Checkpoint{line, peek, std::exchange(text_, {}), std::exchange(position_, 0), made_.size()};
}

Scanner::~Scanner() { budget_->refund(charged_); }

void Scanner::releaseText() { std::string().swap(text_); }

void Scanner::rollback(Checkpoint&& saved) noexcept {
  if (made_.size() > saved.made) forgetRecentWords();
  while (made_.size() > saved.made) {
    const std::size_t cost = wordCost(made_.back()->lexeme);
    budget_->refund(cost);
    charged_ -= cost;
    auto node = words.extract(made_.back()->lexeme);
    if (spare_.size() < maxSpare) spare_.push_back(Spare{std::move(node), std::move(made_.back())});
    made_.pop_back();
  }
  line = saved.line;
  peek = saved.peek;
  text_ = std::move(saved.text);
  position_ = saved.position;
}

void Scanner::skipToLineEnd(TokenHandle& token) {
  if (peek != '\n') {
    const std::size_t feed = text_.find('\n', position_);
    if (feed == std::string::npos) {
      position_ = text_.size();
      endOfInput();
    }
    position_ = feed + 1;
  }
  ++line;
  peek = ' ';
  token.setCharacter(charTag('\n'));
}

void Scanner::forgetRecentWords() {
  recent_.fill(nullptr);
  letters_.fill(nullptr);
}

void Scanner::endOfInput() { throw EndOfInput(); }

void Scanner::scanInto(TokenHandle& token) {
  char c = peek;
  if (isBlank(c)) {
    // Nothing is stored while blanks are read, so the text stays in registers.
    // The text's terminating zero, no blank, ends the loop at the latest;
    // having read it means the text ran out.
    const char* const data = text_.data();
    std::size_t at = position_;
    do {
      c = data[at++];
    } while (isBlank(c));
    if (at > text_.size()) {
      position_ = text_.size();
      endOfInput();
    }
    position_ = at;
    peek = c;
  }
  switch (starts[static_cast<unsigned char>(c)]) {
    case Start::Word: return scanWord(token);
    case Start::Number: return scanNumber(token);
    case Start::Operator: return scanOperator(token);
    case Start::LineFeed: ++line; break;
    case Start::Character: break;
  }
  peek = ' ';
  token.setCharacter(charTag(c));
}

// One of the characters that may start a two-character operator: kept out
// of scanInto, whose common paths then need no saved registers.
void Scanner::scanOperator(TokenHandle& token) {
  const char c = peek;
  readChar();
  if (const WordToken* op = twoCharOperator(c, peek)) {
    peek = ' ';
    return token.setShared(*op);
  }
  token.setCharacter(charTag(c));
}

// The powers of ten that a double holds exactly.
constexpr std::array<double, 23> exactPowersOfTen{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::ptrdiff_t maxShortDigits = 19;

// Most numerals are short decimals read straight from the text: digits with
// at most one point, no exponent, followed by something that cannot continue
// a numeral. When their digits, taken as an integer, are below 2^53, the
// value is that integer divided by a power of ten up to 10^22; both are
// exact doubles and the division rounds correctly, so the result is the
// correctly rounded value of the numeral, as the general conversion gives.
// Anything else (and a numeral whose first character came from an earlier
// text) is left to the general path, with nothing read.
bool Scanner::scanShortNumeral(double& value) {
  if (position_ == 0) return false;
  const char* const begin = text_.data() + position_ - 1;  // peek
  const char* const end = text_.data() + text_.size();
  const char* p = begin;
  std::uint64_t digits = 0;
  // The text's terminating zero ends every loop over it: it is no digit.
  while (isDigit(*p)) digits = digits * 10 + static_cast<std::uint64_t>(*p++ - '0');
  std::ptrdiff_t count = p - begin;
  std::ptrdiff_t fractionDigits = 0;
  if (*p == '.') {
    const char* const fraction = ++p;
    while (isDigit(*p)) digits = digits * 10 + static_cast<std::uint64_t>(*p++ - '0');
    fractionDigits = p - fraction;
    count += fractionDigits;
  }
  // At most 19 digits: the integer has not wrapped, and the power of ten is
  // in the table.
  static_assert(exactPowersOfTen.size() > maxShortDigits);
  if (p == end || count > maxShortDigits || digits > (std::uint64_t{1} << 53)) return false;
  // 'e' and 'E' differ only in the bit 0x20.
  if (*p == '.' || (*p | 0x20) == 'e') return false;
  // A whole numeral needs no division (which would wait for the divider).
  value = fractionDigits == 0 ? static_cast<double>(digits)
                              : static_cast<double>(digits) / exactPowersOfTen[static_cast<std::size_t>(fractionDigits)];
  peek = *p;
  position_ = static_cast<std::size_t>(p - text_.data()) + 1;
  return true;
}

BRANTEL_NOINLINE void Scanner::scanNumber(TokenHandle& token) {
  double value;
  if (!scanShortNumeral(value)) value = scanLongNumeral();
  token.setNumber(value);
}

// The general path, character by character into a buffer, then converted.
BRANTEL_NOINLINE double Scanner::scanLongNumeral() {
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
  return value;
}

// A word is read where it stands in the text: peek, then every word part
// after it. Running out of text inside the word reads it all, as reading it
// character by character would, and then fails.
void Scanner::scanWord(TokenHandle& token) {
  std::size_t end = position_;
  // The text's terminating zero is no word part.
  while (isWordPart(text_[end])) ++end;
  if (end < text_.size() && position_ > 0) {
    const std::string_view lexeme(text_.data() + position_ - 1, end - position_ + 1);
    peek = text_[end];
    position_ = end + 1;
    return token.setShared(word(lexeme));
  }
  scanWordAtEnd(token, end);
}

// The rare cases of a word: the text ends inside it, or its first character
// came from an earlier text.
void Scanner::scanWordAtEnd(TokenHandle& token, std::size_t end) {
  if (end == text_.size()) {
    if (end > position_) peek = text_[end - 1];
    position_ = end;
    endOfInput();
  }
  buffer_.assign(1, peek);
  buffer_.append(text_, 0, end);
  peek = text_[end];
  position_ = end + 1;
  token.setShared(word(buffer_));
}

const WordToken& Scanner::lookUp(std::string_view lexeme) {
  if (auto found = words.find(lexeme); found != words.end()) return *found->second;
  // Charged first: past the budget the word is not made, and the line fails
  // as it would for exhausted memory.
  const std::size_t cost = wordCost(lexeme);
  budget_->charge(cost);
  try {
    const WordToken& made = makeIdentifier(lexeme);
    charged_ += cost;
    return made;
  } catch (...) {
    budget_->refund(cost);
    throw;
  }
}

const WordToken& Scanner::makeIdentifier(std::string_view lexeme) {
  for (auto spare = spare_.begin(); spare != spare_.end(); ++spare) {
    if (spare->token->lexeme != lexeme) continue;
    spare->token->index = static_cast<std::uint32_t>(made_.size() + 1);
    made_.push_back(std::move(spare->token));
    words.insert(std::move(spare->node));
    spare_.erase(spare);
    return *made_.back();
  }
  made_.push_back(std::make_unique<WordToken>(std::string(lexeme), TokenTag::Identifier,
                                              static_cast<std::uint32_t>(made_.size() + 1)));
  const WordToken& made = *made_.back();
  words.emplace(made.lexeme, &made);
  return made;
}

bool convertNumeral(std::string_view numeral, double& value) {
  // Check the form first: reading alone would take "1e" as 1.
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

  const ReadNumeral read = readNumeral(numeral);
  if (!read.outOfRange) {
    value = read.value;
    return true;
  }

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
