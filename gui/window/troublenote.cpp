// SPDX-License-Identifier: MIT
#include "gui/window/troublenote.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

// Keeps a message for each trouble that lasts and rebuilds one status bar label from them whenever
// that set changes.
TroubleNote::TroubleNote(QMainWindow* window) : QObject(window), window_(window) {}

void TroubleNote::follow(Trouble trouble, bool troubled, const QString& message) {
  // Nothing changed: a trouble told again keeps its first message, and the end of one never told
  // makes no label.
  if (troubled == told_.contains(trouble)) return;
  if (troubled) {
    told_.insert(trouble, message);
  } else {
    told_.remove(trouble);
  }
  show();
}

void TroubleNote::show() {
  if (note_ == nullptr) {
    note_ = new QLabel;
    note_->setObjectName(QStringLiteral("troubleNote"));
    note_->setWordWrap(true);
    window_->statusBar()->addWidget(note_, 1);
  }
  note_->setText(told_.values().join(QLatin1Char(' ')));
  window_->statusBar()->setVisible(!told_.isEmpty());
}
