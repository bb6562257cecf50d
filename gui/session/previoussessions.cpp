// SPDX-License-Identifier: MIT
#include "gui/session/previoussessions.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <optional>

#include "gui/session/sessionfile.h"
#include "gui/session/sessionlog.h"

namespace {

// An input in a description is cut to this many characters.
constexpr qsizetype longestDescribed = 24;

QString inputsText(std::size_t inputs) {
  return inputs == 1 ? PreviousSessions::tr("1 input") : PreviousSessions::tr("%L1 inputs").arg(qulonglong(inputs));
}

// An input as a description quotes it: cut short when long.
QString quoted(const std::string& input) {
  const auto bytes = qsizetype(std::min<std::size_t>(input.size(), 4 * longestDescribed));
  const QString text = QString::fromUtf8(input.data(), bytes);
  return text.size() > longestDescribed ? text.left(longestDescribed - 1) + QChar(0x2026) : text;
}

}  // namespace

void PreviousSessions::find(const QString& folder) {
  ended_.clear();
  for (const SessionLog::Ended& log : SessionLog::ended(folder)) {
    auto known = known_.find(log.path);
    if (known == known_.end() || known->size != log.size || known->when != log.when) {
      const std::optional<frontend::sessionfile::Summary> summary = sessionfile::summaryOf(log.path);
      if (!summary || summary->inputs == 0) continue;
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
  const frontend::sessionfile::Summary& summary = ended.summary;
  QString inputs = quoted(summary.first);
  if (summary.inputs > 1) inputs += QStringLiteral(" \u2026 ") + quoted(summary.last);
  return tr("%1 \u2014 %2: %3").arg(whenText(ended.when), inputsText(summary.inputs), inputs);
}

QString PreviousSessions::whenText(const QDateTime& when) {
  const QString time = when.time().toString(QStringLiteral("HH:mm"));
  const QDate today = QDate::currentDate();
  if (when.date() == today) return tr("today, %1").arg(time);
  if (when.date() == today.addDays(-1)) return tr("yesterday, %1").arg(time);
  return QLocale().toString(when.date(), QLocale::ShortFormat) + QStringLiteral(", ") + time;
}
