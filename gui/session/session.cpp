// SPDX-License-Identifier: MIT
#include "gui/session/session.h"

#include <memory>
#include <utility>

#include "gui/enginetext.h"

// Wraps the shared session core and turns its results into Qt signals. Typed text goes in as
// UTF-8, the core runs it, and changed() then names the first new transcript entry so that
// listeners can catch up from there.
Session::Session(QObject* parent) : QObject(parent) {}

Session::~Session() = default;

bool Session::restart() {
  // The old engine stays until everyone has let go of it.
  const std::unique_ptr<script::Interpreter> old = core_.restart();
  // No old engine means the core refused, and nothing is announced.
  if (!old) return false;
  // Comes first, so that directly connected listeners hold the new engine before the next two
  // signals make them read from it.
  emit restarted();
  emit plotLoaded();
  emit changed(0);
  return true;
}

void Session::setPlot(const frontend::sessionfile::Plot& plot) {
  if (core_.setPlot(plot)) emit plotChanged();
}

void Session::loadPlot(const frontend::sessionfile::Plot& plot) {
  setPlot(plot);
  // Emitted even if the core found the plot unchanged, unlike plotChanged().
  emit plotLoaded();
}

bool Session::evaluate(const QString& typed) {
  // Named because the view passed to the core points into these bytes.
  const QByteArray utf8 = typed.toUtf8();
  // Remembered so that only the input that starts the quitting emits quitRequested().
  const bool wasQuitting = core_.quitting();
  if (core_.run(std::string_view(utf8.constData(), std::size_t(utf8.size()))) == nullptr) return false;
  // The event loop ends once this input is shown.
  if (core_.quitting() && !wasQuitting) emit quitRequested();
  emit changed(transcript().size() - 1);
  return true;
}

bool Session::beginReplay(std::vector<frontend::sessionfile::Recorded> inputs, std::size_t from,
                          frontend::Session::Source source) {
  return core_.beginReplay(std::move(inputs), from, std::move(source));
}

frontend::Session::Piece Session::replay(std::size_t most) {
  const frontend::Session::Piece piece = core_.replay(most);
  // With `first` at 10, a size of 13 announces entries 10 to 12; a size of 10 means nothing was
  // added.
  if (transcript().size() > piece.first) emit changed(piece.first);
  return piece;
}

std::optional<script::Outcome> Session::preview(const QString& typed) {
  const QByteArray utf8 = typed.toUtf8();
  return core_.preview(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

QStringList Session::completions(const QString& chain, const QString& prefix) {
  QStringList names;
  for (const std::string& name : core_.completions(chain.toLatin1().toStdString(), prefix.toLatin1().toStdString())) {
    names.append(fromEngine(name));
  }
  return names;
}

QString Session::describe(const QString& chain, const QString& name) {
  return fromEngine(core_.describe(chain.toLatin1().toStdString(), name.toLatin1().toStdString()));
}
