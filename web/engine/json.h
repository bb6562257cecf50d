// SPDX-License-Identifier: MIT
// Just enough JSON to hand the page structured answers: objects, arrays,
// strings (UTF-8, escaped), booleans and numbers, written in order.
#pragma once

#include <string>
#include <string_view>

namespace web {

class Json {
 public:
  Json& beginObject() { return open('{'); }
  Json& endObject() { return close('}'); }
  Json& beginArray() { return open('['); }
  Json& endArray() { return close(']'); }
  // The name of the next member of an object.
  Json& key(std::string_view name) {
    string(name);
    text_ += ':';
    afterKey_ = true;
    return *this;
  }
  Json& string(std::string_view value);
  Json& boolean(bool value) {
    separate();
    text_ += value ? "true" : "false";
    return *this;
  }
  Json& number(std::size_t value) {
    separate();
    text_ += std::to_string(value);
    return *this;
  }
  // A value already written as JSON (a number).
  Json& raw(std::string_view value) {
    separate();
    text_ += value;
    return *this;
  }
  std::string take() { return std::move(text_); }

 private:
  Json& open(char bracket) {
    separate();
    text_ += bracket;
    first_ = true;
    return *this;
  }
  Json& close(char bracket) {
    text_ += bracket;
    first_ = false;
    return *this;
  }
  void separate() {
    if (!first_ && !afterKey_) text_ += ',';
    first_ = false;
    afterKey_ = false;
  }

  std::string text_;
  bool first_ = true;
  bool afterKey_ = false;
};

inline Json& Json::string(std::string_view value) {
  separate();
  text_ += '"';
  for (const char c : value) {
    switch (c) {
      case '"': text_ += "\\\""; break;
      case '\\': text_ += "\\\\"; break;
      case '\n': text_ += "\\n"; break;
      case '\r': text_ += "\\r"; break;
      case '\t': text_ += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          constexpr char hex[] = "0123456789abcdef";
          text_ += "\\u00";
          text_ += hex[(c >> 4) & 0xF];
          text_ += hex[c & 0xF];
        } else {
          text_ += c;
        }
    }
  }
  text_ += '"';
  return *this;
}

}  // namespace web
