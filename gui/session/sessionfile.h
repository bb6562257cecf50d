// SPDX-License-Identifier: MIT
// Session files in the window: the console's entries written as the shared
// format (frontend/sessionfile.h) has them, files read within limits, and
// dropped files found.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>
#include <optional>

#include "frontend/sessionfile.h"

class QMimeData;

namespace session {

using frontend::sessionfile::extension;
using frontend::sessionfile::firstLine;

// The most a session file may hold: a file larger than that, or with more
// inputs, is refused with a message instead of being read in.
inline constexpr qint64 largestFile = qint64{16} << 20;
inline constexpr qsizetype mostInputs = 100'000;

// One input of a session, what the console showed for it, and whether
// that was an error; for an input replayed from a file, the note shown
// with it, and whether it was skipped (not run, nor saved).
struct Entry {
  QString input;
  QString output;
  bool failed = false;
  QString note = {};
  bool skipped = false;
};

// The file's text for these entries, the skipped ones left out.
QByteArray write(const QList<Entry>& entries);
// The same without the first line: what a file that has it grows by.
QByteArray writeEntries(const QList<Entry>& entries);

// One input read from a file, with the output recorded after it, if any.
struct Recorded {
  QString input;
  std::optional<QString> output;
};

// What reading a file gave: its inputs, or why it cannot be opened.
struct Read {
  QList<Recorded> inputs;
  QString error;
};

// Reads a session file's text by the shared rule, stopping after `most`
// inputs.
QList<Recorded> parse(const QString& text, qsizetype most = mostInputs + 1);

// Whether `path` names a regular file (following links), found without
// opening it: opening a FIFO would wait for a writer.
bool isRegularFile(const QString& path);

// Where a session file came from: one the user chose, or the window's own
// log. A log is read whatever its size, since the window wrote it, and
// without a last line torn by a write that failed part-way.
enum class Source { File, Log };

// Reads the file at `path`, which must be a regular file of UTF-8 text
// (a chosen file within the limits above); `error` says why not otherwise.
Read read(const QString& path, Source source = Source::File);

// The local session files among dragged or dropped URLs.
QStringList filesIn(const QMimeData* mime);

// Whether replaying an input that showed `now` shows what was recorded: an
// error compares without its line number, which counts the inputs of the
// session that replays it.
bool sameOutcome(const QString& now, const QString& recorded);

}  // namespace session
