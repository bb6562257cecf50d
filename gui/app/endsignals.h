// SPDX-License-Identifier: MIT
// The desktop ends programs with a signal (SIGTERM, or SIGHUP when the user
// logs out): the window then closes as a user's close does, keeping its
// layout, instead of vanishing mid-way.
#pragma once

class QObject;

// Turns those signals into closing every window and ending the event loop;
// `owner` keeps what listens for them. Nothing where the system has no
// such signals.
void closeWindowsOnEndSignals(QObject* owner);
