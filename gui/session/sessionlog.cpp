// SPDX-License-Identifier: MIT
#include "gui/session/sessionlog.h"

#include "frontend/sessionfile.h"
#include "frontend/transcript.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Held by the window that writes the log, and let go of by the system when
// that window ends, however it ends.
QString lockOf(const QString& path) { return path + QStringLiteral(".lock"); }

// Beside a log that is taking in an ended session: that session's file
// name, until the log holds all of it.
QString continuingOf(const QString& path) { return path + QStringLiteral(".continuing"); }

// Whether a window still writes this log.
bool inUse(const QString& path) { return frontend::FileLock::heldElsewhere(native(lockOf(path))); }

// Whether a Continue into `path` took only part of a log that is still
// there.
bool partlyContinued(const QString& path) {
  QFile note(continuingOf(path));
  return note.open(QIODevice::ReadOnly) &&
         QFileInfo::exists(QFileInfo(path).dir().filePath(QString::fromUtf8(note.readAll())));
}

// The logs in the folder, newest first.
QFileInfoList logsIn(const QString& folder) {
  return QDir(SessionLog::sessionsFolder(folder))
      .entryInfoList({QStringLiteral("*.") + QLatin1String(sessionfile::extension)}, QDir::Files, QDir::Time);
}

// Whether the log holds more than its first line.
bool hasInputs(const QFileInfo& log) {
  return log.size() > qint64(sizeof(sessionfile::firstLine));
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
                           .arg(QLatin1String(sessionfile::extension));
  const QString path = where + QLatin1Char('/') + name;
  lock_ = std::make_unique<frontend::FileLock>(native(lockOf(path)));
  file_ = frontend::File(native(path), frontend::File::Mode::Append);
  if (!lock_->held() || !file_.isRegular() || !file_.appendWhole(frontend::sessionfile::fileText({}))) {
    file_ = frontend::File();
    lock_.reset();
    QFile::remove(path);
    return false;
  }
  path_ = path;
  return true;
}

bool SessionLog::append(const frontend::Transcript& transcript, std::size_t first) {
  return appendText(frontend::sessionfile::entriesText(transcript, first));
}

bool SessionLog::appendText(const std::string& text) {
  if (!file_.isOpen()) return false;
  unwritten_ += text;
  // Written at once, so that a kill right after loses nothing.
  if (!unwritten_.empty() && file_.appendWhole(unwritten_)) unwritten_.clear();
  finishContinuing();
  return complete();
}

bool SessionLog::hold(const QString& from) {
  // The ended log's own lock, free since the window that wrote it ended.
  if (continuedLock_ != nullptr && continuedLockPath_ == from) return true;
  auto lock = std::make_unique<frontend::FileLock>(native(lockOf(from)));
  if (!lock->held()) return false;
  continuedLock_ = std::move(lock);
  continuedLockPath_ = from;
  return true;
}

void SessionLog::continuing(const QString& from) {
  if (path_.isEmpty()) return;
  QFile note(continuingOf(path_));
  if (note.open(QIODevice::WriteOnly)) note.write(QFileInfo(from).fileName().toUtf8());
}

void SessionLog::continued(const QString& from) {
  // Without a log of its own this window holds the inputs in memory only:
  // the continued log stays, to be offered again.
  if (path_.isEmpty()) return;
  continued_ = from;
  finishContinuing();
}

void SessionLog::finishContinuing() {
  if (continued_.isEmpty() || !complete()) return;
  // The log goes before its lock is let go of (a locked file cannot be
  // removed everywhere), so no other window finds it unlocked meanwhile.
  QFile::remove(continued_);
  QFile::remove(continuingOf(continued_));
  if (continuedLockPath_ == continued_) {
    continuedLock_.reset();
    continuedLockPath_.clear();
  }
  QFile::remove(lockOf(continued_));
  continued_.clear();
  QFile::remove(continuingOf(path_));
}

QString SessionLog::sessionsFolder(const QString& folder) { return folder + QStringLiteral("/sessions"); }

std::vector<SessionLog::Ended> SessionLog::ended(const QString& folder) {
  std::vector<Ended> found;
  for (const QFileInfo& log : logsIn(folder)) {
    if (hasInputs(log) && !inUse(log.filePath()) && !partlyContinued(log.filePath())) {
      found.push_back({log.filePath(), log.lastModified(), log.size()});
    }
  }
  return found;
}

void SessionLog::forget(const QString& path) {
  QFile::remove(path);
  QFile::remove(lockOf(path));
  QFile::remove(continuingOf(path));
}

bool SessionLog::anotherWindowIn(const QString& folder) {
  const QFileInfoList logs = logsIn(folder);
  return std::any_of(logs.begin(), logs.end(), [](const QFileInfo& log) { return inUse(log.filePath()); });
}
