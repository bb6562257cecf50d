// SPDX-License-Identifier: MIT
// The user's session in the window: the shared session (the engine, the
// transcript, the plot and the replay of files) told to the window's parts
// through signals. Whoever shows the session (the console, the panels, the
// log) hears of each change through changed().
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "frontend/session.h"

class Session : public QObject {
  Q_OBJECT

 public:
  explicit Session(QObject* parent = nullptr);
  ~Session() override;

  frontend::Session& core() { return core_; }
  script::Interpreter& interpreter() { return core_.interpreter(); }
  const frontend::Transcript& transcript() const { return core_.transcript(); }
  // The names bound when the session started, in byte order.
  const std::vector<std::string>& builtIns() const { return core_.builtIns(); }

  // Runs a line as typed and adds its entry; false, running nothing, while
  // a file replays.
  bool evaluate(const QString& typed);

  // Starts replaying recorded inputs from `from` on, as if typed; refused
  // while another replay runs. replay() then runs the next piece and shows
  // it, stop() ends the replay after the current piece.
  bool beginReplay(std::vector<frontend::sessionfile::Recorded> inputs, std::size_t from,
                   frontend::Session::Source source);
  frontend::Session::Piece replay(std::size_t most = frontend::Session::pieceInputs);
  void stop() { core_.stop(); }

  std::optional<script::Outcome> preview(const QString& typed);
  // The names that complete `prefix`: global ones, or the members of the
  // value `chain` names.
  QStringList completions(const QString& chain, const QString& prefix);
  // What a completion shows beside `name`, a member of what `chain` names
  // or a global name.
  QString describe(const QString& chain, const QString& name);

  // Set once exit or quit has run: the session is ending.
  bool quitting() const { return core_.quitting(); }

  void mark(const QString& text) { core_.mark(text.toStdString()); }

  const std::optional<frontend::sessionfile::Plot>& plot() const { return core_.plot(); }
  // The plot as the user changed it.
  void setPlot(const frontend::sessionfile::Plot& plot);
  // A plot read from a file, to be shown as it is.
  void loadPlot(const frontend::sessionfile::Plot& plot);

  // Starts a fresh session, as a new window would; false, changing
  // nothing, while a file replays. The previous engine is gone once
  // restarted() has been heard.
  bool restart();

 signals:
  // Entries from `first` on were added, and any value may have changed:
  // whatever shows the session reads it again.
  void changed(std::size_t first);
  // exit or quit ran in a typed input.
  void quitRequested();
  // The plot changed, as the user changed it or from a file.
  void plotChanged();
  // A plot was read from a file, or the session restarted without one.
  void plotLoaded();
  // A fresh session started: whatever holds on to the engine or the
  // transcript takes the new ones.
  void restarted();

 private:
  frontend::Session core_;
};
