// SPDX-License-Identifier: MIT
// The token cursor: one current token, fetched from the recorded queue while
// replaying and from the scanner otherwise.
#include "script/evaluator/evaluator.h"
#include "script/runtime/errors.h"

namespace script {

void Evaluator::advanceReplaying() {
  if (!recorded.empty()) {
    current = recorded.pop_front();
    replaying = !recorded.empty();
    return;
  }
  // The queue is used up: on from the scanner, which leaves current empty
  // and the queue as it was when it fails.
  replaying = false;
  advance();
}

void Evaluator::match(std::int32_t expected) {
  if (!current.is(expected)) throw ScriptError(messages::missing(static_cast<char>(expected & 0xFF)));
  advance();
}

void Evaluator::record(const TokenHandle& token) { recorded.push_back(token.copy()); }

}  // namespace script
