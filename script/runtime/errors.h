// SPDX-License-Identifier: MIT
// The two failures the engine raises on purpose, and every fixed message text.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "script/scanner/chars.h"

namespace script {

// A script failure: its message text and nothing else. The line loop adds
// the line number.
class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
};

// The scanner needed a character and its source was empty. Carries no data.
class EndOfInput : public std::exception {
 public:
  const char* what() const noexcept override { return "end of input"; }
};

// A failed line as the line loop reports it: kept as data until a front end
// shows it (text()), so that nothing has to take a shown text apart again.
struct Failure {
  std::int64_t line = 0;
  // The message alone: "Variable is undefined", "Unkown Error".
  std::string message;
  // The failures that are not script errors (an unexpected end, an unknown
  // failure) have always been shown with a line feed after the message.
  bool lineFeed = false;

  // "near line N: message", and the line feed where there is one.
  std::string text() const;
  // Whether `shown` is this failure as text() shows it at any line, or its
  // message alone, either without the line feed: a session replayed counts
  // its lines anew, so the same failure may stand at another line.
  bool shownAs(std::string_view shown) const;
};

// Message texts are kept verbatim, misspellings included: they are what users
// have always seen, and scripts or tests may compare them.
namespace messages {
inline constexpr const char* badNumber = "Bad number";
inline constexpr const char* notANumber = "Not a Number";
inline constexpr const char* valueError = "Value Error";
inline constexpr const char* variableIsUndefined = "Variable is undefined";
inline constexpr const char* notAVariable = "Not a varible";
inline constexpr const char* errorAfterDot = "Error after \".\"";
inline constexpr const char* notAFunction = "Not a function";
inline constexpr const char* missingPrefix = "Syntax error, Missing ";
inline constexpr const char* errorBeforeNewline = "Error before the newline";
inline constexpr const char* nestedTooDeeply = "Expression nested too deeply";
inline constexpr const char* nearLine = "near line ";
inline constexpr const char* unexpectedEnd = "Unexpected end of program";
inline constexpr const char* unknownError = "Unkown Error";
inline constexpr const char* printNotAFunction =
    "Cannot show the result: \"print\" is not a function";
inline constexpr const char* undefinedText = "<UNDEFINED>";
inline constexpr const char* functionText = "function() {nativa code}";
inline constexpr const char* objectText = "Object() {nativa code}";

inline std::string undefinedVariable(const std::string& name) {
  return "Variable \"" + name + "\" is undefined";
}
inline std::string missing(char expected) {
  return std::string(missingPrefix) + '"' + expected + '"';
}
inline std::string needParameter(const char* function) {
  return std::string("the function \"") + function + "\" need at least one parameter";
}
inline std::string numberParameters(const char* function) {
  return std::string("the function \"") + function + "\" only can handle the number parameters";
}
}  // namespace messages

inline std::string Failure::text() const {
  std::string shown = messages::nearLine + std::to_string(line) + ": " + message;
  if (lineFeed) shown += '\n';
  return shown;
}

inline bool Failure::shownAs(std::string_view shown) const {
  if (!shown.empty() && shown.back() == '\n') shown.remove_suffix(1);
  if (shown == message) return true;
  const std::string_view prefix = messages::nearLine;
  if (shown.size() < prefix.size() + message.size() + 2 || shown.substr(0, prefix.size()) != prefix) return false;
  const std::size_t end = shown.size() - message.size();
  if (shown.substr(end) != message || shown.substr(end - 2, 2) != ": ") return false;
  std::string_view number = shown.substr(prefix.size(), end - 2 - prefix.size());
  if (!number.empty() && number.front() == '-') number.remove_prefix(1);
  return !number.empty() && std::all_of(number.begin(), number.end(), isDigit);
}

}  // namespace script
