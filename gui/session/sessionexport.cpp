// SPDX-License-Identifier: MIT
#include "gui/session/sessionexport.h"

#include <QFileInfo>
#include <algorithm>

#include "gui/console/consoleview.h"

namespace session {
namespace {

// The console's own lines: the echo, then the output and the note.
QString transcript(const QList<Entry>& entries) {
  QString text;
  for (const Entry& entry : entries) {
    text += QStringLiteral(">> ") + entry.input + QLatin1Char('\n');
    if (!entry.skipped) text += entry.output + QLatin1Char('\n');
    if (!entry.note.isEmpty()) text += entry.note + QLatin1Char('\n');
  }
  return text;
}

// Each entry composed as the console composes it, escaping and colours
// included, and every text whole.
QByteArray html(const QList<Entry>& entries, const QString& errorColor) {
  QString page = QStringLiteral(
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Brantel Calc session</title>\n</head>\n"
      "<body style=\"font-family: monospace;\">\n");
  for (const Entry& entry : entries) {
    script::Outcome outcome;
    outcome.failed = entry.failed;
    // The console's texts came from the engine's 8-bit text.
    outcome.text = entry.output.toLatin1().toStdString();
    page += QStringLiteral("<p>") +
            consoleFragment(entry.input + QLatin1Char('\n'), outcome, errorColor, entry.note, entry.skipped,
                            TextLength::Whole) +
            QStringLiteral("</p>\n");
  }
  page += QStringLiteral("</body>\n</html>\n");
  return page.toUtf8();
}

// A fenced block longer than any run of backticks in the text, so that
// nothing in it can close the fence.
QByteArray markdown(const QList<Entry>& entries) {
  const QString text = transcript(entries);
  qsizetype longest = 0;
  qsizetype run = 0;
  for (const QChar c : text) {
    run = c == QLatin1Char('`') ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  const QString fence(std::max<qsizetype>(3, longest + 1), QLatin1Char('`'));
  return (QStringLiteral("# Brantel Calc session\n\n") + fence + QStringLiteral("text\n") + text + fence +
          QLatin1Char('\n'))
      .toUtf8();
}

}  // namespace

ExportFormat exportFormatFor(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) return ExportFormat::Html;
  if (suffix == QLatin1String("md") || suffix == QLatin1String("markdown")) return ExportFormat::Markdown;
  return ExportFormat::Text;
}

QByteArray exported(const QList<Entry>& entries, ExportFormat format, const QString& errorColor) {
  switch (format) {
    case ExportFormat::Html: return html(entries, errorColor);
    case ExportFormat::Markdown: return markdown(entries);
    case ExportFormat::Text: break;
  }
  return transcript(entries).toUtf8();
}

}  // namespace session
