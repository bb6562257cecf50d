// SPDX-License-Identifier: MIT
// Test helpers: a feeder that runs inputs the way the window does, and a
// runner that calls a function on a thread with a small stack.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/interpreter/interpreter.h"

namespace script::testing {

struct Feeder {
  Interpreter interpreter;
  // The text shown for one input: the error text or the print text.
  std::string feed(const std::string& input) { return evaluateLine(interpreter, input).shown(); }
};

// One row of a session table: an input and the text it shows.
struct Exchange {
  std::string input;
  std::string shown;
};
inline void PrintTo(const Exchange& row, std::ostream* out) { *out << ::testing::PrintToString(row.input); }

inline void expectSession(const std::vector<Exchange>& exchanges) {
  Feeder session;
  for (const Exchange& exchange : exchanges) {
    SCOPED_TRACE(exchange.input);
    EXPECT_EQ(session.feed(exchange.input), exchange.shown);
  }
}

// Runs `body` on a thread whose stack is `bytes` large (1 MiB is the
// Windows default for the main thread), and fails unless `body` ran to its
// end: a thread that dies of a stack overflow must not pass silently (under
// Wine it ends only itself). WebAssembly has no threads here: `body` runs
// on the one stack there is, the JavaScript engine's, which is smaller
// than 1 MiB (node's default is 984 KiB, as in the browser); the program's
// own stack in its memory is linked at `bytes`.
inline void runOnStack([[maybe_unused]] std::size_t bytes, const std::function<void()>& body) {
  struct Work {
    const std::function<void()>* body;
    bool finished = false;
  } work{&body};
#if defined(__EMSCRIPTEN__)
  (*work.body)();
  work.finished = true;
#elif defined(_WIN32)
  // The reservation itself, not only the first commit, is `bytes`.
  HANDLE thread = CreateThread(
      nullptr, bytes,
      [](void* argument) -> DWORD {
        auto* work = static_cast<Work*>(argument);
        (*work->body)();
        work->finished = true;
        return 0;
      },
      &work, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
#else
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
  pthread_t thread;
  auto trampoline = [](void* argument) -> void* {
    auto* work = static_cast<Work*>(argument);
    (*work->body)();
    work->finished = true;
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, trampoline, &work), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
#endif
  ASSERT_TRUE(work.finished) << "the work on the small stack did not finish";
}

inline constexpr std::size_t oneMiB = 1024 * 1024;

}  // namespace script::testing
