// SPDX-License-Identifier: MIT
// The Plot panel: one or more expressions in a free variable, each with its
// colour and its own error text, the range of that variable, the plot, and
// its export. Every point is evaluated in the session as it is, which it
// leaves exactly as it was.
#pragma once

#include <QColor>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "frontend/sessionfile.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class PlotView;

namespace script {
class Interpreter;
}

class PlotPanel : public QWidget {
  Q_OBJECT

 public:
  // How long typing may pause before the plot follows it.
  static constexpr int replotDelayMs = 150;
  // The curves listed at once; more scroll.
  static constexpr int mostRowsShown = 4;

  explicit PlotPanel(script::Interpreter& interpreter, QWidget* parent = nullptr);

  // Plots the fields as they are now, over their whole range.
  void replot();
  // Evaluates every curve again where the view stands (the session
  // changed), from the event loop a few curves at a time.
  void refresh();
  // The first expression field, which takes the keyboard when the panel
  // opens.
  QLineEdit* expressionField() const;
  // Where the keyboard goes when it comes into the panel: the first
  // expression, or the variable when there is none.
  QWidget* focusTarget() const;
  // Adds a curve with this expression, in `color` or else the next free
  // colour; returns its field.
  QLineEdit* addCurve(const QString& expression = QString(), const QColor& color = QColor());
  PlotView* view() const { return view_; }

  // The fields as they are: what the session keeps of the plot.
  frontend::sessionfile::Plot plot() const;
  // Fills the fields and plots them.
  void setPlot(const frontend::sessionfile::Plot& plot);

 signals:
  // The user changed the plot (heard once it is drawn again).
  void plotEdited();

 private:
  struct Row {
    QWidget* widget;
    QLineEdit* expression;
    QLabel* error;
    QColor color;
  };

  void scheduleReplot() { replotTimer_.start(); }
  bool readRange(double& from, double& to);
  void showErrors();
  void fitRows();
  void removeCurve(QWidget* row);
  void exportPlot();

  script::Interpreter& interpreter_;
  QLineEdit* variable_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QLabel* rangeError_ = nullptr;
  QVBoxLayout* rowsLayout_ = nullptr;
  QScrollArea* rowsArea_ = nullptr;
  QList<Row> rows_;
  PlotView* view_ = nullptr;
  QTimer replotTimer_;
  int nextColor_ = 0;
  // The engine's text of each curve's expression and of the variable, as
  // last plotted.
  std::vector<std::string> sources_;
  std::string variableSource_;
};
