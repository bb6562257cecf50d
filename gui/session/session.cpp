// SPDX-License-Identifier: MIT
#include "gui/session/session.h"

#include <QElapsedTimer>
#include <utility>

#include "frontend/builtins.h"
#include "frontend/completion.h"
#include "frontend/replay.h"
#include "gui/enginetext.h"

Session::Session(QObject* parent) : QObject(parent), interpreter_(newInterpreter()) {
  interpreter_->globalScope().forEachBinding(
      [this](std::string_view name, const script::Value&) { builtIns_.emplace_back(name); });
}

Session::~Session() = default;

std::unique_ptr<script::Interpreter> Session::newInterpreter() {
  auto interpreter = std::make_unique<script::Interpreter>();
  interpreter->setQuitHandler([this] {
    if (replaying_) {
      quitWhileReplaying_ = true;
      return;
    }
    quitting_ = true;
    emit quitRequested();
  });
  return interpreter;
}

void Session::restart() {
  // The old engine stays until everyone has let go of it.
  std::unique_ptr<script::Interpreter> old = std::exchange(interpreter_, newInterpreter());
  transcript_ = frontend::Transcript();
  plot_.reset();
  emit restarted();
  emit plotLoaded();
  emit changed(0);
}

void Session::mark(const QString& text) { transcript_.mark(text.toStdString()); }

void Session::setPlot(const frontend::sessionfile::Plot& plot) {
  if (plot_ == plot) return;
  plot_ = plot;
  emit plotChanged();
}

void Session::loadPlot(const frontend::sessionfile::Plot& plot) {
  setPlot(plot);
  emit plotLoaded();
}

void Session::evaluate(const QString& typed) {
  // Typographic symbols ("×", "÷", "π", ...) become the language's spelling
  // before the text is taken as Latin-1, which would turn them into "?".
  const std::string latin1 = sourceOf(typed);
  const script::Outcome outcome = script::evaluateLine(*interpreter_, latin1);
  transcript_.add(frontend::entryOf(latin1, outcome));
  emit changed(transcript_.size() - 1);
}

std::size_t Session::replay(const std::vector<frontend::sessionfile::Recorded>& inputs, std::size_t from,
                            std::size_t until, qint64 milliseconds) {
  const std::size_t first = transcript_.size();
  // Room for the whole rest at the first piece, not grown piece by piece.
  if (from < inputs.size()) transcript_.reserveMore(inputs.size() - from);
  QElapsedTimer running;
  running.start();
  replaying_ = true;
  std::size_t done = from;
  while (done < inputs.size() && done - from < until && running.elapsed() < milliseconds) {
    transcript_.add(replayOne(inputs[done++]));
  }
  replaying_ = false;
  if (transcript_.size() > first) emit changed(first);
  return done;
}

frontend::Entry Session::replayOne(const frontend::sessionfile::Recorded& recorded) {
  return frontend::replayInput(*interpreter_, recorded, quitWhileReplaying_);
}

std::optional<script::Outcome> Session::preview(const QString& typed) {
  // Very long inputs are not previewed: typing must stay instant.
  constexpr qsizetype longestPreviewed = 10'000;
  if (typed.trimmed().isEmpty() || typed.size() > longestPreviewed) return std::nullopt;
  return interpreter_->preview(sourceOf(typed));
}

QStringList Session::completions(const QString& chain, const QString& prefix, std::size_t most) {
  QStringList names;
  for (const std::string& name : frontend::completionsOf(*interpreter_, chain.toLatin1().toStdString(),
                                                         prefix.toLatin1().toStdString(), most)) {
    names.append(fromEngine(name));
  }
  return names;
}

QString Session::describe(const QString& chain, const QString& name) {
  return fromEngine(
      frontend::describeName(*interpreter_, chain.toLatin1().toStdString(), name.toLatin1().toStdString()));
}
