// SPDX-License-Identifier: MIT
// The line under the input that shows what the input would give, as it is
// typed: the result in a faded text colour, an error in a faded red.
#pragma once

#include <QLabel>
#include <optional>

#include "script/interpreter/interpreter.h"

class PreviewLabel : public QLabel {
  Q_OBJECT

 public:
  explicit PreviewLabel(QWidget* parent = nullptr);

  // Shows the preview, or nothing when there is none.
  void showPreview(const std::optional<script::Outcome>& shown);
};
