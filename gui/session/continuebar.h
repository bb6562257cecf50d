// SPDX-License-Identifier: MIT
// The bar above the console that offers the sessions that can be
// continued: one said in full, several each offered to choose from, with
// Continue and Dismiss; after a stopped Continue, how far it got.
#pragma once

#include <QWidget>
#include <vector>

#include "gui/session/previoussessions.h"

class QComboBox;
class QLabel;

class ContinueBar : public QWidget {
  Q_OBJECT

 public:
  explicit ContinueBar(QWidget* parent = nullptr);

  // Shows the bar offering these sessions (at least one).
  void offer(const std::vector<PreviousSessions::Ended>& sessions);
  // Shows the bar saying how many inputs a stopped Continue ran.
  void showStopped(std::size_t done, std::size_t all);
  // The log of the session chosen on the bar; empty when it offers one.
  QString chosen() const;

 signals:
  void continueClicked();
  void dismissed();

 private:
  QLabel* text_;
  QComboBox* choice_;
};
