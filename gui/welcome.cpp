// SPDX-License-Identifier: MIT
#include "gui/welcome.h"

#include "ui_welcome.h"

// A dialog filled by its generated form.
Welcome::Welcome(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Welcome>()) {
  ui->setupUi(this);
}

// Deleting the form needs its complete type, included above.
Welcome::~Welcome() = default;
