// SPDX-License-Identifier: MIT
// The plot as the page draws it: what the window's plot shows, worked out
// here with the engine's own samples and the shared plot arithmetic, and
// handed to the page in pixels as JSON, for the canvas to draw lines and
// labels only.
#pragma once

#include <string>

#include "frontend/sessionfile.h"

namespace script {
class Interpreter;
}

namespace web {

// The canvas, and the size of the labels' characters on it.
struct FigureSize {
  double width = 480;
  double height = 320;
  double charWidth = 7;
  double lineHeight = 14;
};

// {"error", "area": {left, top, width, height}, "x"/"y": [{"at", "label",
// "row"}], "curves": [{"label", "color", "runs": [[x, y, ...]], "error"}],
// "legend": {left, top, width, height}, "description"}; "error" says why
// nothing is drawn (a range that is no range).
std::string plotFigure(script::Interpreter& interpreter, const frontend::sessionfile::Plot& plot, const FigureSize& size);

}  // namespace web
