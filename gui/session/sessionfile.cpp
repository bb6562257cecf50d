// SPDX-License-Identifier: MIT
#include "gui/session/sessionfile.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QRegularExpression>
#include <QStringDecoder>
#include <limits>

#include "frontend/file.h"

namespace session {
namespace {

// The error's message without its "near line N: ", or the text as it is.
QString withoutLineNumber(const QString& text) {
  static const QRegularExpression lineNumber(QStringLiteral("^near line -?\\d+: "));
  const QRegularExpressionMatch match = lineNumber.match(text);
  return match.hasMatch() ? text.mid(match.capturedLength()) : text;
}

QList<Recorded> parseUtf8(std::string_view text, qsizetype most) {
  QList<Recorded> inputs;
  for (const frontend::sessionfile::Recorded& recorded : frontend::sessionfile::parse(text, std::size_t(most))) {
    inputs.append({QString::fromStdString(recorded.input),
                   recorded.output ? std::optional<QString>(QString::fromStdString(*recorded.output)) : std::nullopt});
  }
  return inputs;
}

}  // namespace

QByteArray write(const QList<Entry>& entries) {
  return QByteArray(firstLine) + '\n' + writeEntries(entries);
}

QByteArray writeEntries(const QList<Entry>& entries) {
  std::string text;
  for (const Entry& entry : entries) {
    if (!entry.skipped) frontend::sessionfile::appendEntry(text, entry.input.toStdString(), entry.output.toStdString());
  }
  return QByteArray::fromStdString(text);
}

QList<Recorded> parse(const QString& text, qsizetype most) {
  const QByteArray utf8 = text.toUtf8();
  return parseUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size())), most);
}

bool isRegularFile(const QString& path) { return frontend::isRegularFile(QFile::encodeName(path).toStdString()); }

Read read(const QString& path, Source source) {
  const bool log = source == Source::Log;
  Read result;
  const QString name = QFileInfo(path).fileName();
  const auto refuse = [&](const QString& why) {
    result.error = why;
    return result;
  };
  // Asked before the file is opened: opening a FIFO would wait for a
  // writer, and a device may never end.
  const QFileInfo info(path);
  if (!info.exists()) return refuse(QObject::tr("%1 cannot be found.").arg(name));
  if (info.isDir()) return refuse(QObject::tr("%1 is a folder, not a session file.").arg(name));
  if (!isRegularFile(path)) return refuse(QObject::tr("%1 is not a regular file.").arg(name));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return refuse(QObject::tr("%1 cannot be read: %2").arg(name, file.errorString()));
  }
  const auto tooLarge = [&] {
    return refuse(QObject::tr("%1 is too large to open as a session (more than %2 MB).")
                      .arg(name)
                      .arg(largestFile >> 20));
  };
  if (!log && file.size() > largestFile) return tooLarge();
  // At most one byte more than allowed, should the file have grown since.
  QByteArray bytes = log ? file.readAll() : file.read(largestFile + 1);
  if (!log && bytes.size() > largestFile) return tooLarge();
  // A log's last line without its line feed was torn by a write that
  // failed part-way, and is no input.
  if (log) bytes.truncate(bytes.lastIndexOf('\n') + 1);
  if (bytes.contains('\0')) return refuse(QObject::tr("%1 is not a text file.").arg(name));
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // Decoded only to be checked: what is read is the bytes.
  const QString decoded = decoder.decode(bytes);
  if (decoder.hasError()) return refuse(QObject::tr("%1 is not UTF-8 text.").arg(name));
  result.inputs = parseUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                            log ? std::numeric_limits<qsizetype>::max() : mostInputs + 1);
  if (!log && result.inputs.size() > mostInputs) {
    result.inputs.clear();
    return refuse(QObject::tr("%1 holds more than %2 inputs, too many to open as a session.")
                      .arg(name)
                      .arg(mostInputs));
  }
  return result;
}

QStringList filesIn(const QMimeData* mime) {
  QStringList paths;
  if (mime == nullptr || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).suffix() == QLatin1String(extension)) {
      paths.append(url.toLocalFile());
    }
  }
  return paths;
}

bool sameOutcome(const QString& now, const QString& recorded) {
  return now == recorded || withoutLineNumber(now) == withoutLineNumber(recorded);
}

}  // namespace session
