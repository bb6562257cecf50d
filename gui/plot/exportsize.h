// SPDX-License-Identifier: MIT
// The size a plot is exported at as a picture: as on screen, twice as fine,
// or a size in pixels of the user's choosing.
#pragma once

#include <QDialog>
#include <QSize>

class QRadioButton;
class QSpinBox;

class ExportSizeDialog : public QDialog {
  Q_OBJECT

 public:
  // The largest side a picture may have, in pixels.
  static constexpr int largestSide = 16'384;

  ExportSizeDialog(const QSize& onScreen, QWidget* parent = nullptr);
  // The size chosen, in pixels.
  QSize chosen() const;

  QRadioButton* screenChoice() const { return screen_; }
  QRadioButton* twiceChoice() const { return twice_; }
  QRadioButton* pixelsChoice() const { return pixels_; }
  QSpinBox* widthField() const { return width_; }
  QSpinBox* heightField() const { return height_; }

 private:
  QSize onScreen_;
  QRadioButton* screen_;
  QRadioButton* twice_;
  QRadioButton* pixels_;
  QSpinBox* width_;
  QSpinBox* height_;
};
