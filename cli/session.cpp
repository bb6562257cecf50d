// SPDX-License-Identifier: MIT
#include "cli/session.h"

#include "cli/text.h"

namespace cli {

Session::Session(std::ostream& out, std::ostream& err, bool colorErrors)
    : out_(out), err_(err), colorErrors_(colorErrors) {
  interpreter_.setQuitHandler([this] { quit_ = true; });
}

void Session::feed(std::string_view utf8Line) {
  script::Outcome outcome = script::evaluateLine(interpreter_, utf8ToLatin1(utf8Line));
  if (!outcome.failed) {
    out_ << latin1ToUtf8(outcome.text) << '\n';
    return;
  }
  failed_ = true;
  std::string_view text = outcome.text;
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  // Results may sit in the output buffer; writing them first keeps the
  // order exact when both streams go to one place.
  out_.flush();
  if (colorErrors_) err_ << "\x1b[31m";
  err_ << latin1ToUtf8(text);
  if (colorErrors_) err_ << "\x1b[0m";
  err_ << '\n';
  err_.flush();
}

}  // namespace cli
