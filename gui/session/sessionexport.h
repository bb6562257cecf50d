// SPDX-License-Identifier: MIT
// The console written out for reading elsewhere: as a web page that looks as
// the console does, as Markdown, or as plain text.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "gui/session/sessionfile.h"

namespace session {

enum class ExportFormat { Html, Markdown, Text };

// The format a file name asks for: .html or .htm, .md or .markdown, and
// plain text for anything else.
ExportFormat exportFormatFor(const QString& path);

// The entries in that format, UTF-8; errors in `errorColor` in a web page.
QByteArray exported(const QList<Entry>& entries, ExportFormat format,
                    const QString& errorColor = QStringLiteral("#ff0000"));

}  // namespace session
