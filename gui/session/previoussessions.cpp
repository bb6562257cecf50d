// SPDX-License-Identifier: MIT
#include "gui/session/previoussessions.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <optional>

#include "frontend/endedsession.h"
#include "gui/session/sessionfile.h"
#include "gui/session/sessionlog.h"

namespace {

// Lists the ended sessions of a folder and words them for the user. find() rebuilds the list and
// keeps each log's summary by path, so that later calls need not read the log again. The static
// methods turn Qt dates and locale settings into plain values for the shared frontend code, which
// composes the text.
frontend::LocalTime localTimeOf(const QDateTime& when) {
  const QDate date = when.date();
  const QTime time = when.time();
  return {date.year(), date.month(), date.day(), time.hour(), time.minute()};
}

}  // namespace

void PreviousSessions::find(const QString& folder) {
  ended_.clear();
  for (const SessionLog::Ended& log : SessionLog::ended(folder)) {
    auto known = known_.find(log.path);
    // A kept summary counts only while size and time both match; if either differs, the log is
    // read again.
    if (known == known_.end() || known->size != log.size || known->when != log.when) {
      const std::optional<frontend::sessionfile::Summary> summary = sessionfile::summaryOf(log.path);
      // Logs that cannot be read or hold no inputs are not offered, and nothing is stored for
      // them, so the next find() tries them again.
      if (!summary || summary->inputs == 0) continue;
      // insert() replaces an outdated entry under the same path.
      known = known_.insert(log.path, {log.size, log.when, *summary});
    }
    ended_.push_back({log.path, log.when, known->summary});
  }
}

QStringList PreviousSessions::logs() const {
  QStringList paths;
  for (const Ended& ended : ended_) paths << ended.log;
  return paths;
}

QString PreviousSessions::describe(const Ended& ended) {
  // Grouped as the reader's numbers are, unless the locale says not to.
  const QLocale locale;
  const std::string separator = locale.numberOptions().testFlag(QLocale::OmitGroupSeparator)
                                    ? std::string()
                                    : locale.groupSeparator().toStdString();
  return QString::fromStdString(frontend::describeEnded(whenText(ended.when).toStdString(), ended.summary, separator));
}

QString PreviousSessions::whenText(const QDateTime& when) {
  const std::string date = QLocale().toString(when.date(), QLocale::ShortFormat).toStdString();
  return QString::fromStdString(
      frontend::whenText(localTimeOf(when), localTimeOf(QDateTime::currentDateTime()), date));
}
