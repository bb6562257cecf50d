// SPDX-License-Identifier: MIT
#include "gui/sessionlog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

QString sessionsFolder(const QString& folder) { return folder + QStringLiteral("/sessions"); }

QString lockOf(const QString& path) { return path + QStringLiteral(".lock"); }

// Whether a window still writes this log; a lock left by a process that has
// gone is taken over as stale, however old or new, and one held by a window
// that is open is not, however long it has been open.
bool inUse(const QString& path) {
  QLockFile lock(lockOf(path));
  lock.setStaleLockTime(0);
  if (!lock.tryLock(0)) return true;
  lock.unlock();
  return false;
}

// The logs in the folder, newest first.
QFileInfoList logsIn(const QString& folder) {
  return QDir(sessionsFolder(folder))
      .entryInfoList({QStringLiteral("*.") + QLatin1String(session::extension)}, QDir::Files, QDir::Time);
}

// Whether the log holds more than its first line.
bool hasInputs(const QFileInfo& log) {
  return log.size() > qint64(sizeof(session::firstLine));
}

}  // namespace

bool SessionLog::start(const QString& folder) {
  const QString where = sessionsFolder(folder);
  if (!QDir().mkpath(where)) return false;
  // Ended sessions beyond the newest few, and those that never had an
  // input, are not worth offering.
  qsizetype ended = 0;
  for (const QFileInfo& log : logsIn(folder)) {
    if (inUse(log.filePath())) continue;
    if (!hasInputs(log) || ++ended > kept) forget(log.filePath());
  }
  const QString name = QStringLiteral("session-%1-%2.%3")
                           .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
                           .arg(QCoreApplication::applicationPid())
                           .arg(QLatin1String(session::extension));
  const QString path = where + QLatin1Char('/') + name;
  lock_ = std::make_unique<QLockFile>(lockOf(path));
  if (!lock_->tryLock(0)) {
    lock_.reset();
    return false;
  }
  file_.setFileName(path);
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
    lock_.reset();
    return false;
  }
  file_.write(session::write({}));
  return true;
}

void SessionLog::append(const QList<session::Entry>& entries) {
  if (!file_.isOpen() || entries.isEmpty()) return;
  // Written at once, unbuffered, so that a kill right after loses nothing.
  file_.write(session::writeEntries(entries));
}

QString SessionLog::previous(const QString& folder) {
  for (const QFileInfo& log : logsIn(folder)) {
    if (hasInputs(log) && !inUse(log.filePath())) return log.filePath();
  }
  return {};
}

void SessionLog::forget(const QString& path) {
  QFile::remove(path);
  QFile::remove(lockOf(path));
}
