// SPDX-License-Identifier: MIT
// The scanner: turns the text of a run into tokens, one per call, with a word
// table and a line counter that carry over from one run to the next.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/runtime/budget.h"
#include "script/scanner/chars.h"
#include "script/scanner/token.h"

namespace script {

class Scanner {
 public:
  // The identifiers it makes count against `budget`.
  explicit Scanner(MemoryBudget& budget = MemoryBudget::active());
  ~Scanner();
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // Gives back the room a long line made the source grow to; the room of an
  // ordinary line is kept for the next.
  void releaseLongLineRoom() {
    if (text_.capacity() > roomKept) [[unlikely]] releaseText();
  }

  // The next token; raises EndOfInput or the ScriptError "Bad number".
  TokenHandle scan() {
    TokenHandle token;
    scanInto(token);
    return token;
  }
  // The same, made in `token`, which must be empty; it stays empty when
  // scanning fails.
  void scanInto(TokenHandle& token);

  // The rest of the line read as bytes, and its line feed made in `token`,
  // which must be empty: for skipping a failed line once no more words can
  // be made. Raises EndOfInput when the source ends first.
  void skipToLineEnd(TokenHandle& token);

  // Stores the reference in the word table under its lexeme.
  void reserve(const WordToken& word);

  // Sets peek to the next byte of the source; raises EndOfInput when empty.
  void readChar() {
    if (position_ >= text_.size()) endOfInput();
    peek = text_[position_++];
  }

  // The unread rest of the source. The text is kept whole and consumed by
  // position, so that reading a long line stays linear.
  std::string_view source() const { return std::string_view(text_).substr(position_); }
  bool sourceEmpty() const { return position_ >= text_.size(); }
  void setSource(std::string text) {
    text_ = std::move(text);
    position_ = 0;
  }
  // The same for one input line and the line feed that ends it, copied into
  // the text kept from the previous run, whose room is reused.
  void setSourceLine(std::string_view line) {
    text_.assign(line);
    text_ += '\n';
    position_ = 0;
  }

  // Everything a run may change: the line counter, the look-ahead, the
  // source and the identifiers made. rollback() puts it all back.
  struct Checkpoint {
    std::int64_t line;
    char peek;
    std::string text;
    std::size_t position;
    std::size_t made;
  };
  // Takes the source out (it is moved, not copied) and notes the rest.
  Checkpoint checkpoint();
  void rollback(Checkpoint&& saved) noexcept;

  std::int64_t line = 1;
  char peek = ' ';
  // Looked up once for every word scanned, so hashed; the order of the
  // entries is never read.
  // Words are short: FNV-1a, inlined, hashes them in a few instructions.
  struct WordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      std::uint64_t hash = 14695981039346656037ULL;
      for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
      return static_cast<std::size_t>(hash);
    }
  };
  std::unordered_map<std::string, const WordToken*, WordHash, std::equal_to<>> words;

 private:
  void scanOperator(TokenHandle& token);
  void scanNumber(TokenHandle& token);
  bool scanShortNumeral(double& value);
  double scanLongNumeral();
  void scanWord(TokenHandle& token);
  void scanWordAtEnd(TokenHandle& token, std::size_t end);
  // The word token for a lexeme: the one met last under its slot, or else
  // the one in the table, or a new identifier.
  const WordToken& word(std::string_view lexeme) {
    // One-letter names, the most common of all, by their letter alone.
    if (lexeme.size() == 1) {
      const WordToken*& letter = letters_[static_cast<unsigned char>(lexeme.front())];
      if (letter == nullptr) letter = &lookUp(lexeme);
      return *letter;
    }
    const WordToken*& recent = recent_[recentSlot(lexeme)];
    if (recent != nullptr && sameText(recent->lexeme, lexeme)) return *recent;
    recent = &lookUp(lexeme);
    return *recent;
  }
  const WordToken& lookUp(std::string_view lexeme);
  const WordToken& makeIdentifier(std::string_view lexeme);
  static std::size_t recentSlot(std::string_view lexeme) {
    return (static_cast<unsigned char>(lexeme.front()) * 31u + static_cast<unsigned char>(lexeme.back()) * 7u +
            lexeme.size()) % recentSize;
  }
  void forgetRecentWords();
  [[noreturn]] static void endOfInput();
  void releaseText();
  // What one identifier in the word table costs the memory budget: its
  // token, its text, the table's entry and the evaluator's note of where
  // the word was last found (at most one, by word number). Every distinct
  // name met stays in the table, so a line of a million new names must
  // count. Stated in the budget's reference layout: the token takes 48
  // bytes there.
  static constexpr std::size_t wordTokenBytes = 48;
  static_assert(!referenceLayout || sizeof(WordToken) == wordTokenBytes);
  static std::size_t wordCost(std::string_view lexeme) { return wordTokenBytes + lexeme.size() + 96; }
  static constexpr std::size_t roomKept = std::size_t{1} << 20;
  MemoryBudget* budget_;
  // What budget_ was charged for the identifiers in made_.
  std::size_t charged_ = 0;

  std::string text_;
  std::size_t position_ = 0;
  std::string buffer_;
  // The word tokens this scanner made: its reserved words and identifiers.
  std::vector<std::unique_ptr<WordToken>> made_;
  // Identifiers taken back by rollback(), kept with their table nodes so that
  // the next preview of the same input makes them again without allocating.
  struct Spare {
    decltype(words)::node_type node;
    std::unique_ptr<WordToken> token;
  };
  static constexpr std::size_t maxSpare = 64;
  std::vector<Spare> spare_;
  // The words met last, by their first and last characters and length: a
  // line uses the same few names over and over, and one found here costs a
  // comparison instead of a table lookup. Emptied whenever words leave the
  // table or change their entry.
  static constexpr std::size_t recentSize = 256;
  std::array<const WordToken*, recentSize> recent_{};
  // The same for words of one character, by that character.
  std::array<const WordToken*, 256> letters_{};
};

// Converts a collected numeral; nullopt-like failure is signalled by false.
// Accepts digits [ "." digits* ] [ ("e"|"E") ["+"|"-"] digits ], finite only;
// a value too small to represent becomes 0.
bool convertNumeral(std::string_view numeral, double& value);

}  // namespace script
