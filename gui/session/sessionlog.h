// SPDX-License-Identifier: MIT
// Where the window keeps its sessions' logs: the "sessions" folder of its
// data folder, one log a window, locked while the window is open, named by
// when the window started. The shared SessionKeeper decides what becomes
// of them; this says where they are and which have ended.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

#include "frontend/logfolder.h"

namespace SessionLog {

// The logs of the data folder `folder`.
std::unique_ptr<frontend::LogFolder> logsIn(const QString& folder);
// Where they are.
QString sessionsFolder(const QString& folder);

// A session that has ended (no window holds its log), with at least one
// input, that no unfinished Continue took only part of: one to offer.
struct Ended {
  QString path;
  QDateTime when;
  qint64 size = 0;
};
// Those in `folder`, newest first.
std::vector<Ended> ended(const QString& folder);
// Whether another window keeps its session in `folder` now.
bool anotherWindowIn(const QString& folder);

}  // namespace SessionLog
