// SPDX-License-Identifier: MIT
// Test helpers: a session that feeds inputs the way the window does, and a
// runner that calls a function on a thread with a small stack.
#pragma once

#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/runtime/interpreter.h"

namespace script::testing {

struct Session {
  Interpreter interpreter;
  // The text shown for one input: the error text or the print text.
  std::string feed(const std::string& input) { return evaluateLine(interpreter, input).text; }
};

// One row of a session table: an input and the text it shows.
struct Exchange {
  std::string input;
  std::string shown;
};
inline void PrintTo(const Exchange& row, std::ostream* out) { *out << ::testing::PrintToString(row.input); }

inline void expectSession(const std::vector<Exchange>& exchanges) {
  Session session;
  for (const Exchange& exchange : exchanges) {
    SCOPED_TRACE(exchange.input);
    EXPECT_EQ(session.feed(exchange.input), exchange.shown);
  }
}

// Runs `body` on a thread whose stack is `bytes` large (1 MiB is the
// Windows default for the main thread).
inline void runOnStack(std::size_t bytes, const std::function<void()>& body) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
  pthread_t thread;
  auto trampoline = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, trampoline, const_cast<std::function<void()>*>(&body)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

inline constexpr std::size_t oneMiB = 1024 * 1024;

}  // namespace script::testing
