// SPDX-License-Identifier: MIT
#include "gui/history.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QThread>
#include <algorithm>

void InputHistory::add(const QString& input) {
  if (!input.isEmpty() && (entries_.isEmpty() || entries_.last() != input)) {
    keep(input);
    if (input.size() <= longestSaved) append(input);
  }
  position_ = entries_.size();
  draft_.clear();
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

// The most of the file's end that is read. Saved entries are at most
// `longestSaved` characters, so the newest thousand fit in this; a larger
// file costs no more.
constexpr qint64 mostRead = qint64{64} << 20;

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
  const QByteArray tail = readTail(file, capacity, mostRead, whole);
  QStringList loaded;
  for (const QByteArray& line : tail.split('\n')) {
    if (!line.isEmpty()) loaded.append(decodeLine(QString::fromUtf8(line)));
  }
  linesInFile_ = whole ? loaded.size() : 2 * capacity;  // unknown: compact soon
  if (loaded.size() > capacity) loaded = loaded.mid(loaded.size() - capacity);
  const QStringList added = entries_;
  entries_.clear();
  characters_ = 0;
  for (const QString& entry : loaded + added) keep(entry);
  position_ = entries_.size();
}

namespace {

// Serialises the windows' writes to one history file: an append never
// lands in a file that another window is replacing. A lock left by a
// process that died is taken over; one that cannot be had in time lets the
// write go ahead alone rather than lose the input. Tried every millisecond:
// QLockFile's own waiting doubles its pauses from a tenth of a second, and
// a window that writes often would keep the lock from one that waits.
class HistoryLock {
 public:
  explicit HistoryLock(const QString& path) : lock_(path + QStringLiteral(".lock")) {
    lock_.setStaleLockTime(10'000);
    QElapsedTimer waited;
    waited.start();
    while (!(held_ = lock_.tryLock(0)) && waited.elapsed() < 5'000) QThread::msleep(1);
  }
  bool held() const { return held_; }

 private:
  QLockFile lock_;
  bool held_ = false;
};

}  // namespace

// Each input goes to the end of the file as soon as it is entered, in one
// short write, so that a crash loses nothing entered before it and windows
// that share the file keep each other's inputs.
void InputHistory::append(const QString& input) {
  if (path_.isEmpty()) return;
  const HistoryLock lock(path_);
  QFile file(path_);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
  file.write(encodeLine(input).toUtf8() + '\n');
  file.close();
  ++linesInFile_;
  if (lock.held() && linesInFile_ >= 2 * capacity) compact();
}

// Rewrites the file with the newest entries in it, whichever window wrote
// them, atomically; called with the lock held.
void InputHistory::compact() {
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) return;
  bool whole = false;
  const QByteArray tail = readTail(file, capacity, mostRead, whole);
  file.close();
  QList<QByteArray> lines = tail.split('\n');
  lines.removeAll(QByteArray());
  if (lines.size() > capacity) lines = lines.mid(lines.size() - capacity);
  QSaveFile saved(path_);
  if (!saved.open(QIODevice::WriteOnly)) return;
  for (const QByteArray& line : lines) saved.write(line + '\n');
  if (saved.commit()) linesInFile_ = lines.size();
}
