// SPDX-License-Identifier: MIT
#include "gui/history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

void InputHistory::add(const QString& input) {
  if (!input.isEmpty() && (entries_.isEmpty() || entries_.last() != input)) {
    entries_.append(input);
    if (entries_.size() > capacity) entries_.removeFirst();
    append(input);
  }
  position_ = entries_.size();
  draft_.clear();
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

QString InputHistory::encodeLine(const QString& input) {
  QString line;
  line.reserve(input.size());
  for (const QChar c : input) {
    if (c == QLatin1Char('\\')) {
      line += QStringLiteral("\\\\");
    } else if (c == QLatin1Char('\n')) {
      line += QStringLiteral("\\n");
    } else if (c == QLatin1Char('\r')) {
      line += QStringLiteral("\\r");
    } else {
      line += c;
    }
  }
  return line;
}

QString InputHistory::decodeLine(const QString& line) {
  QString input;
  input.reserve(line.size());
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line.at(i);
    if (c != QLatin1Char('\\') || i + 1 == line.size()) {
      input += c;
      continue;
    }
    const QChar next = line.at(++i);
    input += next == QLatin1Char('n') ? QChar(u'\n') : next == QLatin1Char('r') ? QChar(u'\r') : next;
  }
  return input;
}

namespace {

// Reads the end of a file, back to the start of the line that begins the
// last `lines` lines, but never more than `maxBytes`. Whether the whole file
// was read is reported through `whole`.
QByteArray readTail(QFile& file, qsizetype lines, qint64 maxBytes, bool& whole) {
  const qint64 size = file.size();
  qint64 start = size;
  QByteArray tail;
  qsizetype feeds = 0;
  constexpr qint64 chunk = 64 * 1024;
  while (start > 0 && feeds <= lines && size - start < maxBytes) {
    const qint64 from = std::max<qint64>(0, start - chunk);
    if (!file.seek(from)) break;
    const QByteArray piece = file.read(start - from);
    if (piece.size() != start - from) break;
    feeds += piece.count('\n');
    tail.prepend(piece);
    start = from;
  }
  whole = start == 0;
  if (!whole) {
    // The first line read is probably cut: drop it.
    const qsizetype firstFeed = tail.indexOf('\n');
    tail = firstFeed < 0 ? QByteArray() : tail.mid(firstFeed + 1);
  }
  return tail;
}

}  // namespace

void InputHistory::attachFile(const QString& path) {
  path_ = path;
  QFile file(path);
  const QFileInfo info(path);
  if (!info.exists()) {
    QDir().mkpath(info.absolutePath());
    return;
  }
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
    path_.clear();  // a folder or unreadable file in its place: memory only
    return;
  }
  bool whole = false;
  // Inputs are at most a million characters; 64 MiB holds the newest
  // thousand of any realistic history, and a huge file costs no more.
  const QByteArray tail = readTail(file, capacity, qint64{64} << 20, whole);
  QStringList loaded;
  for (const QByteArray& line : tail.split('\n')) {
    if (!line.isEmpty()) loaded.append(decodeLine(QString::fromUtf8(line)));
  }
  linesInFile_ = whole ? loaded.size() : 2 * capacity + 1;  // unknown: compact soon
  if (loaded.size() > capacity) loaded = loaded.mid(loaded.size() - capacity);
  entries_ = loaded + entries_;
  if (entries_.size() > capacity) entries_ = entries_.mid(entries_.size() - capacity);
  position_ = entries_.size();
}

// Each input goes to the end of the file as soon as it is entered, so a crash
// loses nothing that was entered before it.
void InputHistory::append(const QString& input) {
  if (path_.isEmpty()) return;
  if (linesInFile_ >= 2 * capacity) {
    compact();
    return;
  }
  QFile file(path_);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  file.write(encodeLine(input).toUtf8() + '\n');
  ++linesInFile_;
}

// Rewrites the file with the entries kept, atomically.
void InputHistory::compact() {
  QDir().mkpath(QFileInfo(path_).absolutePath());
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) return;
  for (const QString& entry : entries_) file.write(encodeLine(entry).toUtf8() + '\n');
  if (file.commit()) linesInFile_ = entries_.size();
}
