// SPDX-License-Identifier: MIT
#include "gui/window/panels.h"

#include <QAction>
#include <QDockWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QSignalBlocker>
#include <utility>

#include "gui/plot/plotpanel.h"
#include "gui/session/session.h"
#include "gui/variables/variables.h"
#include "gui/window/panefocus.h"

Panels::Panels(QMainWindow& window, Session& session, WindowLayout& layout)
    : QObject(&window),
      window_(window),
      session_(session),
      layout_(layout),
      variablesDock_(new QDockWidget(tr("Variables"), &window)),
      plotDock_(new QDockWidget(tr("Plot"), &window)) {
  variablesDock_->setObjectName(QStringLiteral("inspector"));
  variablesDock_->setAccessibleName(tr("Variables"));
  plotDock_->setObjectName(QStringLiteral("plot"));
  plotDock_->setAccessibleName(tr("Plot"));
  for (QDockWidget* dock : {variablesDock_, plotDock_}) {
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->hide();
    connect(dock, &QDockWidget::visibilityChanged, this, [this](bool) { refresh(); });
  }
}

Panels::~Panels() = default;

void Panels::addActions(QMenu* viewMenu) {
  variablesAction_ = viewMenu->addAction(tr("&Variables"));
  variablesAction_->setObjectName(QStringLiteral("actionVariables"));
  variablesAction_->setCheckable(true);
  variablesAction_->setShortcut(QKeySequence(Qt::Key_F9));
  connect(variablesAction_, &QAction::toggled, this, &Panels::showVariables);
  plotAction_ = viewMenu->addAction(tr("&Plot"));
  plotAction_->setObjectName(QStringLiteral("actionPlot"));
  plotAction_->setCheckable(true);
  plotAction_->setShortcut(QKeySequence(Qt::Key_F8));
  connect(plotAction_, &QAction::toggled, this, [this](bool shown) { showPlot(shown); });
  // Closed with its own button, a panel unchecks its menu item; hidden
  // with the window as it closes, it stays as the user left it.
  for (const auto& [action, dock] : {std::pair{variablesAction_, variablesDock_}, std::pair{plotAction_, plotDock_}}) {
    connect(dock, &QDockWidget::visibilityChanged, action, [this, action = action, dock = dock](bool) {
      if (window_.isVisible()) action->setChecked(!dock->isHidden());
    });
  }
}

QWidget* Panels::variablesFocus() const { return variables_ != nullptr ? variables_->focusTarget() : nullptr; }

QWidget* Panels::plotFocus() const { return plot_ != nullptr ? plot_->focusTarget() : nullptr; }

bool Panels::holdFocus() const { return PaneFocus::holdsFocus(variablesDock_) || PaneFocus::holdsFocus(plotDock_); }

WindowLayout::Panels Panels::shown() const { return {!variablesDock_->isHidden(), !plotDock_->isHidden()}; }

void Panels::showAsLeft(const WindowLayout::Panels& shown) {
  if (shown.variables == variablesDock_->isHidden()) showVariables(shown.variables);
  if (shown.plot == plotDock_->isHidden()) showPlot(shown.plot, false);
  for (const auto& [action, dock] : {std::pair{variablesAction_, variablesDock_}, std::pair{plotAction_, plotDock_}}) {
    const QSignalBlocker blocker(action);
    action->setChecked(!dock->isHidden());
  }
}

void Panels::showVariables(bool shown) {
  // Recorded at once, so that a crash keeps the user's choice. (Closing the
  // window hides the panel too, but not through here.)
  layout_.recordShown(WindowLayout::Panel::Variables, shown);
  layout_.showDock(variablesDock_, shown, window_.fontMetrics().averageCharWidth() * 32);
}

// Opening the Plot panel puts the keyboard in its first expression.
void Panels::showPlot(bool shown, bool focus) {
  layout_.recordShown(WindowLayout::Panel::Plot, shown);
  layout_.showDock(plotDock_, shown, window_.fontMetrics().averageCharWidth() * 60);
  if (!shown) {
    emit inputWanted();
    return;
  }
  if (plot_ == nullptr) makePlotPanel();
  plot_->replot();
  if (!focus || plot_->expressionField() == nullptr) return;
  plotDock_->activateWindow();
  plot_->expressionField()->setFocus(Qt::OtherFocusReason);
  plot_->expressionField()->selectAll();
}

// The panels read the session while they are shown; a panel's first
// showing makes it, and a hidden Variables panel forgets the session.
void Panels::refresh() {
  const bool variablesShown = !variablesDock_->isHidden();
  if (variables_ == nullptr && variablesShown) {
    variables_ = new VariablesPanel(session_.interpreter(), session_.builtIns());
    connect(variables_, &VariablesPanel::insertRequested, this, &Panels::insertRequested);
    variablesDock_->setWidget(variables_);
  }
  if (variables_ != nullptr) variables_->refresh(variablesShown);
  if (plotDock_->isHidden()) return;
  if (plot_ == nullptr) {
    makePlotPanel();
  } else {
    plot_->refresh();
  }
}

// The Plot panel shows the session's plot, and the session keeps what the
// user makes of it.
void Panels::makePlotPanel() {
  auto* panel = new PlotPanel(session_.interpreter());
  plot_ = panel;
  if (session_.plot()) panel->setPlot(*session_.plot());
  connect(panel, &PlotPanel::plotEdited, &session_, [this, panel] { session_.setPlot(panel->plot()); });
  plotDock_->setWidget(panel);
}

void Panels::startAfresh() {
  // The panels showed the engine that is going: they are made again for
  // the new one when the session has changed.
  delete variables_;
  variables_ = nullptr;
  delete plot_;
  plot_ = nullptr;
}

void Panels::plotLoaded() {
  if (plot_ != nullptr) plot_->setPlot(session_.plot().value_or(frontend::sessionfile::Plot{}));
}

void Panels::closing() {
  // The docks hide while the base class closes the window. The session, a
  // child made first, goes before the panels that show it: the tree lets
  // go of it now.
  variablesDock_->disconnect();
  plotDock_->disconnect();
  if (variables_ != nullptr) variables_->refresh(false);
}
