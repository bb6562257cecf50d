// SPDX-License-Identifier: MIT
#include "gui/session/sessionlog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

#include "frontend/sessionfile.h"
#include "frontend/sessionkeeper.h"

namespace SessionLog {

// Finds the logs kept under a data folder and tells which sessions have ended and whether a log is
// held now. Each call opens its own LogFolder on the path, so the functions share no state. A new
// log's name joins the start time, to the millisecond, with the process id, which keeps two
// processes starting together apart.
std::unique_ptr<frontend::LogFolder> logsIn(const QString& folder) {
  return std::make_unique<frontend::LogFolder>(sessionsFolder(folder).toStdString(), [] {
    return QStringLiteral("session-%1-%2.%3")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
        .arg(QCoreApplication::applicationPid())
        .arg(QLatin1String(frontend::sessionfile::extension))
        .toStdString();
  });
}

QString sessionsFolder(const QString& folder) { return folder + QStringLiteral("/sessions"); }

std::vector<Ended> ended(const QString& folder) {
  const std::unique_ptr<frontend::LogFolder> store = logsIn(folder);
  std::vector<Ended> found;
  for (const frontend::LogStore::Listed& log : frontend::SessionKeeper::ended(*store)) {
    const QString path = QString::fromStdString(store->path(log.id));
    found.push_back({path, QFileInfo(path).lastModified(), log.size});
  }
  return found;
}

bool anotherWindowIn(const QString& folder) {
  const std::unique_ptr<frontend::LogFolder> store = logsIn(folder);
  const std::vector<frontend::LogStore::Listed> logs = store->list();
  // This window's own log would count as well, so keepIn() asks before startLog().
  return std::any_of(logs.begin(), logs.end(), [&](const auto& log) { return store->held(log.id); });
}

}  // namespace SessionLog
