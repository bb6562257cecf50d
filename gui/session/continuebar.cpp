// SPDX-License-Identifier: MIT
#include "gui/session/continuebar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Builds a bar that starts hidden and is shown in one of two forms: offer() presents sessions to
// continue, showStopped() reports how far a replay got. Both rewrite the same label and show or
// hide the same combo box, so the latest call decides what the bar says. Button clicks leave as
// signals, and a receiver of continueClicked() can ask chosen() which log was picked.
ContinueBar::ContinueBar(QWidget* parent) : QWidget(parent), text_(new QLabel), choice_(new QComboBox) {
  setObjectName(QStringLiteral("continueBar"));
  setAccessibleName(tr("Previous session"));
  text_->setWordWrap(true);
  choice_->setObjectName(QStringLiteral("continueChoice"));
  choice_->setAccessibleName(tr("Session to continue"));
  choice_->view()->setAccessibleName(tr("Previous sessions"));
  // The width hint comes from the 16 characters set below, not from the longest description, so a
  // long entry does not force the window wider.
  choice_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  choice_->setMinimumContentsLength(16);
  text_->setBuddy(choice_);
  auto* continueButton = new QPushButton(tr("Continue"));
  continueButton->setObjectName(QStringLiteral("continueButton"));
  continueButton->setAccessibleDescription(tr("Runs the previous session's inputs again here"));
  auto* dismiss = new QToolButton;
  dismiss->setObjectName(QStringLiteral("dismissButton"));
  dismiss->setText(QStringLiteral("\u00D7"));
  dismiss->setAccessibleName(tr("Dismiss"));
  dismiss->setToolTip(tr("Dismiss; File > Continue Previous Session still offers it"));
  // The text, Continue and Dismiss on one row; the sessions to choose from
  // on a row of their own below.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  row->addWidget(text_, 1);
  row->addWidget(continueButton);
  row->addWidget(dismiss);
  layout->addLayout(row);
  layout->addWidget(choice_);
  connect(continueButton, &QPushButton::clicked, this, &ContinueBar::continueClicked);
  connect(dismiss, &QToolButton::clicked, this, [this] {
    // Hidden before the signal, so receivers of dismissed() already find the bar gone.
    hide();
    emit dismissed();
  });
  hide();
}

void ContinueBar::offer(const std::vector<PreviousSessions::Ended>& sessions) {
  // Drops the entries of an earlier offer, which would otherwise stay in the list.
  choice_->clear();
  if (sessions.size() == 1) {
    // A label takes "&" for a shortcut key.
    QString described = PreviousSessions::describe(sessions.front());
    text_->setText(tr("Previous session from %1").arg(described.replace(QLatin1Char('&'), QStringLiteral("&&"))));
    choice_->hide();
  } else {
    text_->setText(tr("%1 earlier sessions are kept; choose one to &continue:").arg(sessions.size()));
    for (const PreviousSessions::Ended& ended : sessions) {
      // The log travels as the item's data, where chosen() finds it.
      choice_->addItem(PreviousSessions::describe(ended), ended.log);
    }
    choice_->show();
  }
  show();
}

void ContinueBar::showStopped(std::size_t done, std::size_t all) {
  text_->setText(tr("Continued %1 of %2 inputs of the previous session")
                     .arg(QLocale().toString(qulonglong(done)), QLocale().toString(qulonglong(all))));
  choice_->hide();
  show();
}

QString ContinueBar::chosen() const {
  // isHidden() tells whether the box itself was hidden, even while the whole bar is not on screen.
  return choice_->isHidden() || choice_->currentIndex() < 0 ? QString() : choice_->currentData().toString();
}
