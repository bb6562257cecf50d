// SPDX-License-Identifier: MIT
#include "gui/input/inputhistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool InputHistory::add(const QString& input) {
  const std::string utf8 = input.toStdString();
  // Added to the file at once, so that a crash loses nothing entered before
  // it and windows that share the file keep each other's inputs.
  if (walk_.add(utf8) && file_ && frontend::HistoryWalk::saved(utf8)) return file_->append(utf8);
  return true;
}

QStringList InputHistory::entries() const {
  QStringList entries;
  for (const std::string& entry : walk_.entries()) entries.append(QString::fromStdString(entry));
  return entries;
}

void InputHistory::attachFile(const QString& path) {
  const QFileInfo info(path);
  if (info.exists() && !info.isFile()) return;  // a folder in its place: memory only
  QDir().mkpath(info.absolutePath());
  file_.emplace(QFile::encodeName(path).toStdString());
  walk_.prepend(file_->read());
}
