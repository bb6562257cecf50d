// SPDX-License-Identifier: MIT
// The welcome dialog: the help page with an OK button.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class Welcome;
}

class Welcome : public QDialog {
  Q_OBJECT

 public:
  explicit Welcome(QWidget* parent = nullptr);
  ~Welcome() override;

 private:
  std::unique_ptr<Ui::Welcome> ui;
};
