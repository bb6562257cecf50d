// SPDX-License-Identifier: MIT
// Session files in the window: files read by the shared format
// (frontend/sessionfile.h) within limits, and dropped files found.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>
#include <optional>
#include <vector>

#include "frontend/sessionfile.h"

class QMimeData;

namespace sessionfile {

using frontend::sessionfile::extension;
using frontend::sessionfile::firstLine;

using frontend::sessionfile::largestFile;
using frontend::sessionfile::mostInputs;

// One input read from a file, with the output recorded after it, if any.
using frontend::sessionfile::Recorded;

// What reading a file gave: its inputs, or why it cannot be opened.
struct Read {
  std::vector<Recorded> inputs;
  // The plot kept with the session, if the file has one.
  std::optional<frontend::sessionfile::Plot> plot;
  QString error;
};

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

// What the log at `path` holds, told without reading in its inputs;
// nothing when it cannot be read.
std::optional<frontend::sessionfile::Summary> summaryOf(const QString& path);

// The local session files among dragged or dropped URLs.
QStringList filesIn(const QMimeData* mime);

}  // namespace sessionfile
