// SPDX-License-Identifier: MIT
// The physical floor for the instruction benchmark: a minimal hand-written
// evaluator for the benchmark scripts (numbers, names and member chains as
// flat keys, + - * / ^, unary signs, parentheses, sin/sqrt and the other
// one-argument functions, assignment), reading stdin in blocks and printing
// each result with the same 15-digit format. It knows nothing of errors
// beyond skipping a line; it is a reference, not a calculator.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/runtime/format.h"

namespace {

// Recursive descent over one line: sum calls term, term calls power, power calls factor, and
// factor calls sum again inside parentheses. They share the cursor, and each leaves it just behind
// what it has read. The variables are held by reference, so assignments outlast the parser.
struct Parser {
  std::string_view text;
  std::size_t at = 0;
  std::unordered_map<std::string, double>& variables;
  bool failed = false;

  void blanks() {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r')) ++at;
  }
  // The null character returned at the end of the text matches no operator, which is what ends the
  // loops in sum, term and power.
  char peek() {
    blanks();
    return at < text.size() ? text[at] : '\0';
  }
  static bool wordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  std::string_view chain() {
    blanks();
    const std::size_t start = at;
    while (at < text.size() && (wordChar(text[at]) || text[at] == '.')) ++at;
    return text.substr(start, at - start);
  }
  double call(std::string_view name, double x) {
    if (name == "sin") return std::sin(x);
    if (name == "sqrt") return std::sqrt(x);
    if (name == "cos") return std::cos(x);
    if (name == "exp") return std::exp(x);
    if (name == "ln") return std::log(x);
    return x;
  }
  double factor() {
    const char c = peek();
    if (c == '-') return ++at, -factor();
    if (c == '+') return ++at, factor();
    if (c == '(') {
      ++at;
      const double v = sum();
      if (peek() == ')') ++at;
      return v;
    }
    if (c >= '0' && c <= '9') {
      // strtod is given no length, so a character that cannot continue a number must follow the
      // text: in main that is the newline still in the block, or the terminating null of pending.
      char* end = nullptr;
      const double v = std::strtod(text.data() + at, &end);
      at = std::size_t(end - text.data());
      return v;
    }
    const std::string_view name = chain();
    // Failure is only a flag: parsing goes on with 0 as the value, and main looks at the flag
    // before it prints.
    if (name.empty()) return failed = true, 0;
    if (peek() == '(') {
      ++at;
      const double v = sum();
      if (peek() == ')') ++at;
      return call(name, v);
    }
    const auto found = variables.find(std::string(name));
    if (found == variables.end()) return failed = true, 0;
    return found->second;
  }
  // Folds from the left: 2^3^2 becomes 8^2 = 64. Signs are read in factor, so 2^-1 gives 0.5.
  double power() {
    double v = factor();
    while (peek() == '^') ++at, v = std::pow(v, factor());
    return v;
  }
  double term() {
    double v = power();
    for (char c = peek(); c == '*' || c == '/'; c = peek()) {
      ++at;
      const double r = power();
      v = c == '*' ? v * r : v / r;
    }
    return v;
  }
  double sum() {
    double v = term();
    for (char c = peek(); c == '+' || c == '-'; c = peek()) {
      ++at;
      const double r = term();
      v = c == '+' ? v + r : v - r;
    }
    return v;
  }
  // line -> chain "=" sum | sum
  double line() {
    const std::size_t start = at;
    const std::string_view name = chain();
    if (!name.empty() && peek() == '=') {
      ++at;
      const double v = sum();
      variables[std::string(name)] = v;
      return v;
    }
    // With no equals sign behind it, the word is read again as part of the sum. For 1.5e-3, chain
    // stops after 1.5e, and strtod needs the number from its start.
    at = start;
    return sum();
  }
};

}  // namespace

int main() {
  std::unordered_map<std::string, double> variables{{"pi", M_PI}, {"e", std::exp(1.0)}};
  std::vector<char> block(1 << 16);
  std::string pending, out;
  const auto evaluate = [&](std::string_view text) {
    Parser parser{text, 0, variables};
    const double v = parser.line();
    if (!parser.failed) out += script::numberText(v).view();
    // A failed line still gets its newline, so output line n answers input line n.
    out += '\n';
    if (out.size() > (1 << 16)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  };
  for (;;) {
    const std::size_t got = std::fread(block.data(), 1, block.size(), stdin);
    if (got == 0) break;
    std::size_t start = 0;
    for (std::size_t i = 0; i < got; ++i) {
      if (block[i] != '\n') continue;
      // A line that lies within one block is parsed in place; one that crosses into the next is
      // first joined in pending.
      if (pending.empty()) {
        evaluate(std::string_view(block.data() + start, i - start));
      } else {
        pending.append(block.data() + start, i - start);
        evaluate(pending);
        pending.clear();
      }
      start = i + 1;
    }
    // The next fread overwrites the block, so its unfinished last line must be copied out now.
    pending.append(block.data() + start, got - start);
  }
  if (!pending.empty()) evaluate(pending);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
