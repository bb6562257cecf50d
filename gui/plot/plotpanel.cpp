// SPDX-License-Identifier: MIT
#include "gui/plot/plotpanel.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "gui/errorcolor.h"
#include "gui/enginetext.h"
#include "gui/plot/exportsize.h"
#include "frontend/plotmath.h"
#include "gui/plot/plotview.h"
#include "script/interpreter/interpreter.h"

namespace {


// Errors in the red the console shows them in on this background.
QString errorStyle() {
  // The colour is written into the style sheet as text, so a label keeps it until its style sheet
  // is set again.
  return QStringLiteral("color: %1;").arg(errorColorOn(QApplication::palette().color(QPalette::Window)).name());
}

void paintSwatch(QToolButton* button, const QColor& color) {
  QPixmap swatch(14, 14);
  swatch.fill(color);
  button->setIcon(QIcon(swatch));
}

}  // namespace

PlotPanel::PlotPanel(script::Interpreter& interpreter, QWidget* parent) : QWidget(parent), interpreter_(interpreter) {
  setObjectName(QStringLiteral("plotPanel"));
  auto* layout = new QVBoxLayout(this);

  auto* range = new QHBoxLayout;
  variable_ = new QLineEdit(QStringLiteral("x"));
  variable_->setObjectName(QStringLiteral("plotVariable"));
  variable_->setAccessibleName(tr("Variable"));
  variable_->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("variable")) + 16);
  from_ = new QLineEdit(QStringLiteral("-10"));
  from_->setObjectName(QStringLiteral("plotFrom"));
  from_->setAccessibleName(tr("From"));
  to_ = new QLineEdit(QStringLiteral("10"));
  to_->setObjectName(QStringLiteral("plotTo"));
  to_->setAccessibleName(tr("To"));
  // Letters of their own: Alt+F, E, V and H are the window's menus.
  auto* variableLabel = new QLabel(tr("Va&riable"));
  variableLabel->setBuddy(variable_);
  auto* fromLabel = new QLabel(tr("fro&m"));
  fromLabel->setBuddy(from_);
  auto* toLabel = new QLabel(tr("t&o"));
  toLabel->setBuddy(to_);
  range->addWidget(variableLabel);
  range->addWidget(variable_);
  range->addWidget(fromLabel);
  range->addWidget(from_, 1);
  range->addWidget(toLabel);
  range->addWidget(to_, 1);
  layout->addLayout(range);
  rangeError_ = new QLabel;
  rangeError_->setObjectName(QStringLiteral("plotRangeError"));
  rangeError_->setStyleSheet(errorStyle());
  rangeError_->hide();
  layout->addWidget(rangeError_);

  // The curves scroll once there are more than a few, so the plot and its
  // buttons stay in view however many there are.
  auto* rows = new QWidget;
  rowsLayout_ = new QVBoxLayout(rows);
  rowsLayout_->setContentsMargins(0, 0, 0, 0);
  rowsLayout_->setSpacing(2);
  // The stretch stays the last item and keeps the rows at the top; addCurve inserts each row just
  // before it.
  rowsLayout_->addStretch(1);
  rowsArea_ = new QScrollArea;
  rowsArea_->setObjectName(QStringLiteral("plotCurves"));
  rowsArea_->setWidget(rows);
  rowsArea_->setWidgetResizable(true);
  rowsArea_->setFrameShape(QFrame::NoFrame);
  rowsArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(rowsArea_);

  auto* buttons = new QHBoxLayout;
  auto* add = new QPushButton(tr("&Add Curve"));
  add->setObjectName(QStringLiteral("plotAdd"));
  auto* exportButton = new QPushButton(tr("E&xport\u2026"));
  exportButton->setObjectName(QStringLiteral("plotExport"));
  buttons->addWidget(add);
  buttons->addStretch(1);
  buttons->addWidget(exportButton);
  layout->addLayout(buttons);

  view_ = new PlotView;
  layout->addWidget(view_, 1);
  // The view emits this only at the end of a deferred pass; replot, which samples at once, calls
  // showErrors itself.
  connect(view_, &PlotView::resampled, this, &PlotPanel::showErrors);

  // Each edit starts the timer afresh, so a burst of typing leads to one replot, 150 ms after the
  // last key.
  replotTimer_.setSingleShot(true);
  replotTimer_.setInterval(replotDelayMs);
  connect(&replotTimer_, &QTimer::timeout, this, &PlotPanel::replot);
  // textEdited stays silent when code sets the text, so setPlot can fill these fields without
  // starting the timer.
  for (QLineEdit* field : {variable_, from_, to_}) connect(field, &QLineEdit::textEdited, this, &PlotPanel::scheduleReplot);
  connect(add, &QPushButton::clicked, this, [this] { addCurve()->setFocus(Qt::OtherFocusReason); });
  connect(exportButton, &QPushButton::clicked, this, &PlotPanel::exportPlot);

  // This only schedules the first plot; nothing is evaluated until the timer fires in the event
  // loop.
  addCurve(QStringLiteral("sin(x)"));
}

QLineEdit* PlotPanel::expressionField() const { return rows_.isEmpty() ? nullptr : rows_.first().expression; }

QWidget* PlotPanel::focusTarget() const {
  if (QLineEdit* first = expressionField()) return first;
  return variable_;
}

// Builds the row's widgets, records them in rows_ and leaves the plotting to the timer, so several
// curves added in a row cost one replot. An invalid colour means the next one of the palette.
QLineEdit* PlotPanel::addCurve(const QString& expression, const QColor& chosen) {
  auto* row = new QWidget;
  auto* rowLayout = new QGridLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  // The count advances even when the caller brings a colour, and wraps to the first palette colour
  // after the last.
  const QColor free(QLatin1String(plot::curveColors[std::size_t(nextColor_++) % plot::curveColors.size()]));
  const QColor color = chosen.isValid() ? chosen : free;
  auto* swatch = new QToolButton;
  swatch->setAccessibleName(tr("Colour"));
  swatch->setToolTip(tr("Colour"));
  paintSwatch(swatch, color);
  auto* field = new QLineEdit(expression);
  field->setObjectName(QStringLiteral("plotExpression"));
  field->setAccessibleName(tr("Expression %1").arg(rows_.size() + 1));
  field->setPlaceholderText(tr("an expression in the variable"));
  auto* remove = new QToolButton;
  remove->setText(QStringLiteral("\u00D7"));
  remove->setAccessibleName(tr("Remove"));
  remove->setToolTip(tr("Remove this curve"));
  auto* error = new QLabel;
  error->setObjectName(QStringLiteral("plotError"));
  error->setStyleSheet(errorStyle());
  error->setWordWrap(true);
  error->hide();
  rowLayout->addWidget(swatch, 0, 0);
  rowLayout->addWidget(field, 0, 1);
  rowLayout->addWidget(remove, 0, 2);
  rowLayout->addWidget(error, 1, 1, 1, 2);
  rowsLayout_->insertWidget(rowsLayout_->count() - 1, row);
  // The row must be in the list before fitRows, which adds up the heights from rows_.
  rows_.append({row, field, error, color});
  fitRows();
  rowsArea_->ensureWidgetVisible(row);

  connect(field, &QLineEdit::textEdited, this, &PlotPanel::scheduleReplot);
  // The row's widget serves as its identity, since an index would go stale once an earlier row is
  // removed.
  connect(remove, &QToolButton::clicked, this, [this, row] { removeCurve(row); });
  connect(swatch, &QToolButton::clicked, this, [this, row, swatch] {
    for (Row& each : rows_) {
      if (each.widget != row) continue;
      const QColor chosen = QColorDialog::getColor(each.color, this, tr("Curve Colour"));
      // A cancelled colour dialog returns an invalid colour, and the curve keeps its own.
      if (!chosen.isValid()) return;
      each.color = chosen;
      paintSwatch(swatch, chosen);
      replot();
      return;
    }
  });
  scheduleReplot();
  return field;
}

void PlotPanel::removeCurve(QWidget* row) {
  for (qsizetype i = 0; i < rows_.size(); ++i) {
    if (rows_[i].widget != row) continue;
    // The row leaves the list first, so neither fitRows nor replot below counts it.
    rows_.removeAt(i);
    row->hide();
    // The click comes from a button inside this row, so deleting the row here would destroy the
    // sender while its signal is still being handled. Hiding it closes the gap in the list
    // meanwhile.
    row->deleteLater();
    break;
  }
  // This can't be left to replot, which returns before fitting the rows when the range is
  // unusable.
  fitRows();
  replot();
}

// The range typed, each end anything that gives a number ("-2*pi").
bool PlotPanel::readRange(double& from, double& to) {
  // Writes the value before judging it, so from and to may hold new numbers even when readRange
  // returns false; callers use them only on true.
  const auto number = [this](const QLineEdit* field, double& value) {
    // The number itself, not its text of 15 digits, which cannot tell
    // 1e15 from 1e15+1.
    const std::optional<script::Outcome> shown = interpreter_.preview(sourceOf(field->text()));
    if (!shown || !shown->number) return false;
    value = *shown->number;
    // An expression may well yield infinity, which can't be the end of a range.
    return std::isfinite(value);
  };
  // The to field isn't evaluated when from already fails. Equal ends are refused as well, since a
  // range of no width has no scale.
  if (!number(from_, from) || !number(to_, to) || !(from < to)) {
    rangeError_->setText(tr("The range needs two numbers, the first smaller."));
    rangeError_->show();
    return false;
  }
  rangeError_->hide();
  return true;
}

// Keeps the text as typed, not its value, so an end entered as "-2*pi" comes back that way. The
// colour is stored in the #rrggbb form of QColor::name(), without its alpha.
frontend::sessionfile::Plot PlotPanel::plot() const {
  frontend::sessionfile::Plot plot;
  plot.variable = variable_->text().toStdString();
  plot.from = from_->text().toStdString();
  plot.to = to_->text().toStdString();
  // The list must hold the panel's rows alone, whatever a new Plot starts with.
  plot.curves.clear();
  for (const Row& row : rows_) plot.curves.push_back({row.expression->text().toStdString(), row.color.name().toStdString()});
  return plot;
}

void PlotPanel::setPlot(const frontend::sessionfile::Plot& plot) {
  const auto text = [](const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); };
  variable_->setText(text(plot.variable));
  from_->setText(text(plot.from));
  to_->setText(text(plot.to));
  for (const Row& row : rows_) {
    row.widget->hide();
    // Deletion waits for the event loop, while the list is emptied at once so that the new rows
    // start from nothing.
    row.widget->deleteLater();
  }
  rows_.clear();
  // Curves without a colour of their own take the palette from its start again.
  nextColor_ = 0;
  for (const frontend::sessionfile::Plot::Curve& curve : plot.curves) {
    // Text that names no colour makes an invalid QColor, for which addCurve picks the next palette
    // colour.
    addCurve(text(curve.expression), QColor(text(curve.color)));
  }
  // Needed when the plot has no curves: no addCurve call has then shrunk the list to height 0.
  fitRows();
  // Plots now and stops the timer that addCurve started, so the new curves are not plotted twice.
  replot();
}

void PlotPanel::replot() {
  // This call does the work a pending timeout was waiting for.
  replotTimer_.stop();
  // Emitted ahead of the range check, so an edit that leaves an unusable range is announced too.
  emit plotEdited();
  double from = 0;
  double to = 0;
  // With an unusable range the view keeps its curves, and sources_ and variableSource_ stay as
  // they were to match them.
  if (!readRange(from, to)) return;
  QStringList labels;
  QList<QColor> colors;
  sources_.clear();
  for (const Row& row : rows_) {
    labels << row.expression->text();
    colors << row.color;
    // The position in sources_ is the curve number the view passes to the sampler, so labels,
    // colours and sources are filled in the same order.
    sources_.push_back(sourceOf(row.expression->text()));
  }
  variableSource_ = sourceOf(variable_->text().trimmed());
  view_->setCurves(labels, colors);
  view_->setRange(from, to);
  // The sampler reads sources_ and variableSource_ through this at each call, not copies, so both
  // must be filled before the view samples. It returns one y for each outcome, in the order of xs.
  view_->setSampler([this](int curve, const std::vector<double>& xs) {
    const std::vector<script::Outcome> samples =
        interpreter_.sample(sources_[std::size_t(curve)], variableSource_, xs);
    // Starts as all NaN, so a sample that failed simply keeps the mark for no number.
    std::vector<double> ys(samples.size(), std::numeric_limits<double>::quiet_NaN());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      if (!samples[i].failed) ys[i] = *samples[i].number;
    }
    return ys;
  });
  // Samples at once, so curves, range and sampler must all be set by now. showErrors then reads
  // the runs it made.
  view_->resetView();
  showErrors();
}

void PlotPanel::refresh() { view_->resampleLater(); }

// The list of curves as tall as its rows, up to a few of them; the rest
// scroll.
void PlotPanel::fitRows() {
  int height = 0;
  int shown = 0;
  for (const Row& row : rows_) {
    // The count is compared before it is raised, so the fifth row ends the loop. Six rows of 26
    // pixels with a spacing of 2 give 4 * 28 = 112.
    if (shown++ == mostRowsShown) break;
    height += row.widget->sizeHint().height() + rowsLayout_->spacing();
  }
  rowsArea_->setFixedHeight(std::max(0, height));
}

// A curve that gives no number in the view says why, as the console would.
void PlotPanel::showErrors() {
  // A row added since the last replot has no source yet, so the loop stops at the shorter list.
  for (qsizetype i = 0; i < rows_.size() && std::size_t(i) < sources_.size(); ++i) {
    const Row& row = rows_[i];
    QString why;
    if (view_->runsOf(int(i)).empty() && !row.expression->text().trimmed().isEmpty()) {
      // One evaluation in the middle of the view stands for the whole curve: a view from -10 to 10
      // is probed at 0.
      const double probe[] = {plot::along(view_->viewLeft(), view_->viewRight(), 0.5)};
      const script::Outcome sample = interpreter_.sample(sources_[std::size_t(i)], variableSource_, probe).front();
      // If the middle evaluates without failing there is no engine message to quote, and the
      // general text is used.
      why = sample.failed ? fromEngine(sample.text) : tr("No number in this range");
    }
    row.error->setText(why);
    row.error->setVisible(!why.isEmpty());
  }
  // A row grows or shrinks with its error label, so the list's height has to be worked out again.
  fitRows();
}

void PlotPanel::exportPlot() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString path = QFileDialog::getSaveFileName(this, tr("Export Plot"), folder + QStringLiteral("/plot.png"),
                                                    tr("PNG image (*.png);;SVG image (*.svg)"));
  // The file dialog was cancelled.
  if (path.isEmpty()) return;
  // A picture asks for its size; a drawing (SVG) has none.
  QSize pixels;
  // Any other suffix, or none, is exported as PNG and so asks for a size. For SVG, pixels stays a
  // default QSize, which is invalid and which exportTo doesn't read.
  if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) != 0) {
    ExportSizeDialog size(view_->size(), this);
    if (size.exec() != QDialog::Accepted) return;
    pixels = size.chosen();
  }
  const QString error = view_->exportTo(path, pixels);
  // exportTo returns an empty string on success and otherwise a text for the user.
  if (!error.isEmpty()) QMessageBox::warning(this, tr("Brantel Calc"), error);
}
