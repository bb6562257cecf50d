// SPDX-License-Identifier: MIT
// The colour errors are shown in, wherever the window shows one: the
// console, the preview, the Plot panel and an exported page.
#pragma once

#include <QColor>

// The contrast ratio of two colours as the Web Content Accessibility
// Guidelines define it: 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// The colour errors are shown in on this background: the designed pure red
// on a light background; on a dark one, a red light enough for a contrast of
// at least 4.5:1, which pure red does not reach on most dark greys.
QColor errorColorOn(const QColor& background);
