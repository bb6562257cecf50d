// SPDX-License-Identifier: MIT
#include "gui/session/sessionfile.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <limits>

#include "frontend/file.h"

namespace sessionfile {

// Reads session files and logs from disk and leaves their parsing to the shared format code. Paths
// are checked before they are opened, and read() and summaryOf() both cut a torn last line off a
// log. Failure shows in the result: an error text from read(), no value from summaryOf().
bool isRegularFile(const QString& path) { return frontend::isRegularFile(QFile::encodeName(path).toStdString()); }

Read read(const QString& path, Source source) {
  const bool log = source == Source::Log;
  Read result;
  const QString name = QFileInfo(path).fileName();
  // Used before inputs or plot are filled in, so a refused file returns only its error.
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
  // At most one byte more than allowed, should the file have grown since.
  const QByteArray bytes = log ? file.readAll() : file.read(qint64(largestFile) + 1);
  // The view points into `bytes`, which has to stay alive until parsing is done.
  std::string_view text(bytes.constData(), std::size_t(bytes.size()));
  if (log) text = frontend::sessionfile::withoutTornLine(text);
  // Passes the bare file name, not the whole path, as the name of the text.
  frontend::sessionfile::Opened opened = frontend::sessionfile::open(text, name.toStdString(), log);
  if (!opened.refusal.empty()) return refuse(QString::fromStdString(opened.refusal));
  result.inputs = std::move(opened.inputs);
  result.plot = std::move(opened.plot);
  return result;
}

std::optional<frontend::sessionfile::Summary> summaryOf(const QString& path) {
  // The same check as in read(), made before opening so that a FIFO cannot block.
  if (!isRegularFile(path)) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  return frontend::sessionfile::summarize(
      frontend::sessionfile::withoutTornLine(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
}

QStringList filesIn(const QMimeData* mime) {
  QStringList paths;
  // A drag without data or URLs gives an empty list.
  if (mime == nullptr || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    // The suffix must equal the extension exactly, case included; whether the file exists is left
    // for read() to find out.
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).suffix() == QLatin1String(extension)) {
      paths.append(url.toLocalFile());
    }
  }
  return paths;
}

}  // namespace sessionfile
