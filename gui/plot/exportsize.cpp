// SPDX-License-Identifier: MIT
#include "gui/plot/exportsize.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Offers three sizes for an exported picture and turns the checked radio button into a size in
// pixels. The constructor builds the buttons and the two number fields, and chosen() later reads
// the answer straight from them, so the widgets are the only record of the choice. Callers run the
// dialog and ask for chosen() once it was accepted.
ExportSizeDialog::ExportSizeDialog(const QSize& onScreen, QWidget* parent)
    : QDialog(parent),
      onScreen_(onScreen),
      screen_(new QRadioButton(tr("As on &screen (%1 \u00D7 %2)").arg(onScreen.width()).arg(onScreen.height()))),
      twice_(new QRadioButton(
          tr("&Twice as fine (%1 \u00D7 %2)").arg(onScreen.width() * 2).arg(onScreen.height() * 2))),
      pixels_(new QRadioButton(tr("&Pixels:"))),
      width_(new QSpinBox),
      height_(new QSpinBox) {
  setObjectName(QStringLiteral("exportSize"));
  setWindowTitle(tr("Picture Size"));
  for (QSpinBox* side : {width_, height_}) {
    // The range comes before setValue below, which clamps to it: a side of 5000 on screen gives
    // 20000 and is stored as 16384.
    side->setRange(16, largestSide);
    side->setEnabled(false);
  }
  width_->setAccessibleName(tr("Width in pixels"));
  height_->setAccessibleName(tr("Height in pixels"));
  width_->setValue(onScreen.width() * 4);
  height_->setValue(onScreen.height() * 4);
  twice_->setChecked(true);
  // toggled also reports the button going off, which disables the fields again.
  connect(pixels_, &QRadioButton::toggled, width_, &QWidget::setEnabled);
  connect(pixels_, &QRadioButton::toggled, height_, &QWidget::setEnabled);

  auto* sides = new QHBoxLayout;
  sides->addWidget(pixels_);
  sides->addWidget(width_);
  sides->addWidget(new QLabel(QStringLiteral("\u00D7")));
  sides->addWidget(height_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(screen_);
  layout->addWidget(twice_);
  layout->addLayout(sides);
  layout->addWidget(buttons);
}

QSize ExportSizeDialog::chosen() const {
  if (screen_->isChecked()) return onScreen_;
  if (twice_->isChecked()) return onScreen_ * 2;
  return {width_->value(), height_->value()};
}
