// SPDX-License-Identifier: MIT
// The interactive prompt: ">> " with line editing, Tab completion and a
// history kept in a file where the line editor can be loaded, plain lines
// otherwise.
#pragma once

namespace cli {

class Terminal;
struct Streams;

// Runs the prompt until the input ends or the session quits; the exit
// status of the whole session.
int runInteractive(Terminal& terminal, Streams& streams, bool banner);

}  // namespace cli
