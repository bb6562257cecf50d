// SPDX-License-Identifier: MIT
// What a screen reader is told of the console: a read-only, many-line text,
// the whole session, with its selection, read over the text interface.
#pragma once

// Lets the accessibility bus ask the console through its own interface;
// called by every console, done once.
void installConsoleAccessible();
