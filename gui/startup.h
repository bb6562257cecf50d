// SPDX-License-Identifier: MIT
// What start-up does between making the window and running the event loop.
#pragma once

class MainWindow;
class QSettings;

// Shows the welcome dialog on the first start (recording first that it has
// been shown), then applies the orientation and shows the window.
void showOnStart(MainWindow& window, QSettings& settings);
