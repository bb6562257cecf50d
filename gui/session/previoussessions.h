// SPDX-License-Identifier: MIT
// The sessions that can be continued: those that ended in a data folder
// (no window holds their log), newest first, each with when it ended and
// what it holds, described for the user as "today, 14:02 — 90 inputs:
// a = 3 … o.c".
#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "frontend/sessionfile.h"

class PreviousSessions {
  Q_DECLARE_TR_FUNCTIONS(PreviousSessions)

 public:
  struct Ended {
    QString log;
    QDateTime when;
    frontend::sessionfile::Summary summary;
  };

  // Looks again in `folder`: a window may have ended or continued one
  // since. Each log is read once; an ended log does not change.
  void find(const QString& folder);
  const std::vector<Ended>& all() const { return ended_; }
  bool empty() const { return ended_.empty(); }
  QStringList logs() const;

  static QString describe(const Ended& ended);
  // When a session ended: "today, 14:02", "yesterday, 09:15", or the date
  // and time.
  static QString whenText(const QDateTime& when);

 private:
  struct Known {
    qint64 size;
    QDateTime when;
    frontend::sessionfile::Summary summary;
  };

  std::vector<Ended> ended_;
  QHash<QString, Known> known_;
};
