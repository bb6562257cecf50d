// SPDX-License-Identifier: MIT
#include "gui/window/welcome.h"

#include "ui_welcome.h"

Welcome::Welcome(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Welcome>()) {
  ui->setupUi(this);
  // The title stays as designed; a screen reader says what the dialog is.
  setAccessibleName(tr("Welcome to Brantel Calc"));
  ui->textEdit->setAccessibleName(tr("Help"));
}

Welcome::~Welcome() = default;
