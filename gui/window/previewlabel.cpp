// SPDX-License-Identifier: MIT
#include "gui/window/previewlabel.h"

#include <algorithm>

#include "gui/errorcolor.h"
#include "gui/enginetext.h"

// Shows one line of faded text that never takes the keyboard, coloured afresh from the parent's
// palette at each preview.
PreviewLabel::PreviewLabel(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("preview"));
  setTextFormat(Qt::PlainText);
  // The ignored width keeps a long result from widening the window; the minimum height keeps the
  // line's place while it is empty.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  setMinimumHeight(fontMetrics().height());
  setFocusPolicy(Qt::NoFocus);
  setAccessibleDescription(tr("What the expression would give"));
}

void PreviewLabel::showPreview(const std::optional<script::Outcome>& shown) {
  if (!shown) {
    clear();
    return;
  }
  // From the palette the label inherits: its own carries the last colour set.
  const QPalette inherited = parentWidget() != nullptr ? parentWidget()->palette() : QPalette();
  const QColor background = inherited.color(QPalette::Window);
  QColor color = inherited.color(QPalette::WindowText);
  if (shown->failed) {
    const QColor red = errorColorOn(background);
    // Pure red is swapped for a softer one; another red from errorColorOn is kept.
    color = red == QColor(0xff, 0, 0) ? QColor(0xc0, 0x50, 0x50) : red;
  }
  color.setAlphaF(shown->failed ? 0.85f : 0.55f);
  QPalette own = palette();
  own.setColor(QPalette::WindowText, color);
  setPalette(own);
  const QString text = fromEngine(shown->text);
  // Cut to the label's width, but to no less than 40 pixels; the tooltip has the whole text.
  setText(fontMetrics().elidedText(QStringLiteral("= ") + text, Qt::ElideRight, std::max(width(), 40)));
  setToolTip(text);
}
