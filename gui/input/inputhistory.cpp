// SPDX-License-Identifier: MIT
#include "gui/input/inputhistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool InputHistory::add(const QString& input) {
  bool saved = true;
  if (!input.isEmpty() && (entries_.isEmpty() || entries_.last() != input)) {
    keep(input);
    // Added to the file at once, so that a crash loses nothing entered
    // before it and windows that share the file keep each other's inputs.
    if (file_ && input.size() <= longestSaved) saved = file_->append(input.toStdString());
  }
  position_ = entries_.size();
  draft_.clear();
  return saved;
}

// In memory: the newest `capacity` entries, within `mostCharacters`.
void InputHistory::keep(const QString& input) {
  entries_.append(input);
  characters_ += input.size();
  while (entries_.size() > 1 && (entries_.size() > capacity || characters_ > mostCharacters)) {
    characters_ -= entries_.first().size();
    entries_.removeFirst();
  }
}

QString InputHistory::older(const QString& current) {
  if (position_ == 0) return current;
  if (position_ == entries_.size()) draft_ = current;
  --position_;
  return entries_.at(position_);
}

QString InputHistory::newer(const QString& current) {
  if (position_ >= entries_.size()) return current;
  ++position_;
  return position_ < entries_.size() ? entries_.at(position_) : draft_;
}

void InputHistory::attachFile(const QString& path) {
  const QFileInfo info(path);
  if (info.exists() && !info.isFile()) return;  // a folder in its place: memory only
  QDir().mkpath(info.absolutePath());
  file_.emplace(QFile::encodeName(path).toStdString());
  QStringList loaded;
  for (const std::string& line : file_->read()) loaded.append(QString::fromStdString(line));
  const QStringList added = entries_;
  entries_.clear();
  characters_ = 0;
  for (const QString& entry : loaded + added) keep(entry);
  position_ = entries_.size();
}
