// SPDX-License-Identifier: MIT
// Inlining hints for the hot paths of the engine, where the compiler's own
// choice measured worse: a helper forced inline into its only callers, or a
// rare path kept out of line so that the common one saves no registers.
#pragma once

#if defined(_MSC_VER)
#define BRANTEL_INLINE __forceinline
#define BRANTEL_NOINLINE __declspec(noinline)
#else
#define BRANTEL_INLINE [[gnu::always_inline]] inline
#define BRANTEL_NOINLINE [[gnu::noinline]]
#endif
