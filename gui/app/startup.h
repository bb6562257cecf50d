// SPDX-License-Identifier: MIT
// What start-up does between making the window and running the event loop.
#pragma once

class MainWindow;
class QSettings;
class QString;

// Shows the welcome dialog on the first start (recording first that it has
// been shown), then applies the orientation and shows the window. Without a
// settings store every start is a first start and nothing is recorded.
void showOnStart(MainWindow& window, QSettings* settings);
inline void showOnStart(MainWindow& window, QSettings& settings) { showOnStart(window, &settings); }

// False when a file that the settings store for this organisation and
// application would read is something other than a regular file (a FIFO,
// a device, a folder): opening it could block start-up for ever, and saving
// would replace it. A link to a regular file is fine. Where the platform
// keeps settings outside files, always true.
bool settingsStoreUsable(const QString& organization, const QString& application);
