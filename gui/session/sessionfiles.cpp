// SPDX-License-Identifier: MIT
#include "gui/session/sessionfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSettings>
#include <memory>

#include "frontend/file.h"
#include "frontend/keptsession.h"
#include "gui/errorcolor.h"
#include "gui/session/continuebar.h"
#include "gui/session/session.h"
#include "gui/session/sessionfile.h"

namespace {

const QString recentKey = QStringLiteral("session/recent");
const QString continueAtStartKey = QStringLiteral("session/continueAtStart");
constexpr qsizetype mostRecent = 8;

QString writeFile(const QString& path, const std::string& bytes) {
  // Only ever a regular file is replaced: not a folder, a FIFO or a device.
  const QString name = QFileInfo(path).fileName();
  if (QFileInfo::exists(path) && !sessionfile::isRegularFile(path)) {
    return QObject::tr("%1 is not a regular file.").arg(name);
  }
  // The old file stays as it was unless the new one is complete.
  const std::string why = frontend::replaceFile(QFile::encodeName(path).toStdString(), bytes);
  if (why.empty()) return {};
  return QObject::tr("%1 cannot be written: %2").arg(name, QString::fromLocal8Bit(why));
}

}  // namespace

SessionFiles::SessionFiles(Session& session, QWidget* window)
    : QObject(window),
      session_(session),
      window_(window),
      kept_(std::make_unique<frontend::KeptSession>(session.core(), nullptr)),
      continueBar_(new ContinueBar(window)) {
  connect(continueBar_, &ContinueBar::continueClicked, this, [this] { continueAndReport(previousSession()); });
  connect(continueBar_, &ContinueBar::dismissed, this, &SessionFiles::finished);
  // Each input goes into the log as soon as it is shown.
  connect(&session_, &Session::changed, this, [this](std::size_t first) {
    if (!kept_->logId().empty()) emit logKept(kept_->keep(first));
  });
  connect(&session_, &Session::plotChanged, this, [this] {
    if (!kept_->logId().empty()) emit logKept(kept_->keepPlot());
  });
  // The session left has ended.
  connect(&session_, &Session::restarted, this, [this] {
    takenBefore_ = 0;
    continueBar_->hide();
  });
}

SessionFiles::~SessionFiles() = default;

QWidget* SessionFiles::continueBar() const { return continueBar_; }

void SessionFiles::keepIn(const QString& folder, const QString& stateFile) {
  dataFolder_ = folder;
  stateFile_ = stateFile;
  emit continuesAtStartChanged(continuesAtStart());
  // Only the first window continues without asking: another one would
  // take a session that may be the user's other window's.
  const bool firstWindow = !SessionLog::anotherWindowIn(folder);
  startLog();
  findOffered();
  if (offered_.empty()) return;
  if (firstWindow && continuesAtStart()) {
    const QString error = continueSession(offered_.all().front().log);
    if (!error.isEmpty()) report(error);
    return;
  }
  continueBar_->offer(offered_.all());
}

void SessionFiles::startLog() {
  store_ = SessionLog::logsIn(dataFolder_);
  kept_ = std::make_unique<frontend::KeptSession>(session_.core(), store_.get());
  kept_->start();
}

void SessionFiles::findOffered() {
  if (dataFolder_.isEmpty()) return;
  offered_.find(dataFolder_);
  emit offeredChanged(!offered_.empty());
}

QStringList SessionFiles::previousSessions() const { return offered_.logs(); }

QString SessionFiles::previousSession() const {
  if (const auto stopped = kept_->stoppedContinue()) return QString::fromStdString(store_->path(*stopped));
  if (const QString chosen = continueBar_->chosen(); !chosen.isEmpty()) return chosen;
  return offered_.empty() ? QString() : offered_.all().front().log;
}

bool SessionFiles::continuesAtStart() const {
  return !stateFile_.isEmpty() && QSettings(stateFile_, QSettings::IniFormat).value(continueAtStartKey, false).toBool();
}

void SessionFiles::setContinuesAtStart(bool continues) {
  if (!stateFile_.isEmpty()) QSettings(stateFile_, QSettings::IniFormat).setValue(continueAtStartKey, continues);
  emit continuesAtStartChanged(continues);
}

void SessionFiles::newSession() {
  const auto restartSession = [this] { session_.restart(); };
  switch (kept_->restart(false, restartSession)) {
    case frontend::KeptSession::Restart::Replaying:
      report(QString::fromLatin1(frontend::Session::waitForReplay));
      return;
    case frontend::KeptSession::Restart::Unkept: {
      // What a full disk held back of this session's log is kept in the
      // window only: starting afresh would lose it.
      const auto answer = QMessageBox::question(
          window_, tr("Brantel Calc"),
          tr("Part of this session is not in its log yet (is the disk full?). Start a new session all the same, "
             "and lose that part unless you save the session first?"),
          QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
      if (answer != QMessageBox::Yes) return;
      kept_->restart(true, restartSession);
      break;
    }
    case frontend::KeptSession::Restart::Done: break;
  }
  findOffered();
  emit finished();
}

QString SessionFiles::openSession(const QString& path) {
  if (!session_.core().idle()) return QString::fromLatin1(frontend::Session::waitForReplay);
  // The logs of this program's own sessions open whatever their size, as
  // a Continue reads them.
  const bool ownLog = !dataFolder_.isEmpty() && QFileInfo(path).absolutePath() ==
                                                    QFileInfo(SessionLog::sessionsFolder(dataFolder_)).absoluteFilePath();
  QElapsedTimer running;
  running.start();
  std::unique_ptr<QProgressDialog> progress = progressWhileReading(path);
  sessionfile::Read read = sessionfile::read(path, ownLog ? sessionfile::Source::Log : sessionfile::Source::File);
  if (!read.error.isEmpty()) return read.error;
  const QString name = QFileInfo(path).fileName();
  kept_->beginOpen({std::move(read.inputs), std::move(read.plot), {}}, name.toStdString(),
                   tr("Opened %1").arg(name).toStdString());
  kept_->replayEnded(replay(running, std::move(progress)));
  if (kept_->replayedPlot()) session_.loadPlot(*kept_->replayedPlot());
  rememberRecent(path);
  return {};
}

QString SessionFiles::continuePreviousSession() {
  const QString previous = previousSession();
  return previous.isEmpty() ? QString() : continueSession(previous);
}

QString SessionFiles::continueSession(const QString& log) {
  if (store_ == nullptr) return tr("That session is no longer there: another window may have continued it.");
  const std::string id = QFileInfo(log).fileName().toStdString();
  const bool goingOn = kept_->stoppedContinue() == id;
  const QString mark = tr("Continued the session of %1").arg(PreviousSessions::whenText(QFileInfo(log).lastModified()));
  QElapsedTimer running;
  running.start();
  std::unique_ptr<QProgressDialog> progress = progressWhileReading(log);
  using Why = frontend::KeptSession::Refusal::Why;
  switch (const frontend::KeptSession::Refusal refusal = kept_->beginContinue(id, mark.toStdString()); refusal.why) {
    case Why::None: break;
    case Why::Replaying: return QString::fromLatin1(frontend::Session::waitForReplay);
    case Why::Gone:
      // Another window may have continued it since it was offered.
      findOffered();
      return tr("That session is no longer there: another window may have continued it.");
    case Why::Held: return tr("Another window is continuing that session.");
    case Why::Unreadable: return QString::fromStdString(refusal.text);
  }
  if (!goingOn) takenBefore_ = 0;
  const frontend::Session::Piece ended = replay(running, std::move(progress));
  kept_->replayEnded(ended);
  if (kept_->replayedPlot()) session_.loadPlot(*kept_->replayedPlot());
  if (!ended.complete) {
    // Stopped: the log keeps only the rest, which Continue goes on with.
    continueBar_->showStopped(takenBefore_ + ended.done, takenBefore_ + ended.total);
    if (kept_->complete()) takenBefore_ += ended.done;
    return {};
  }
  takenBefore_ = 0;
  continueBar_->hide();
  findOffered();
  return {};
}

// The progress of opening a session, with Stop. The window takes no
// input meanwhile: an input typed in between would run in the middle of
// the file's.
std::unique_ptr<QProgressDialog> SessionFiles::progressDialog() const {
  auto progress =
      std::make_unique<QProgressDialog>(tr("Opening the session\u2026"), tr("Stop"), 0, 0, window_);
  progress->setObjectName(QStringLiteral("replayProgress"));
  progress->setWindowModality(Qt::WindowModal);
  progress->setMinimumDuration(0);
  return progress;
}

// A file that takes longer to read than the progress delay shows its
// progress (busy, until the inputs run) before it is read.
std::unique_ptr<QProgressDialog> SessionFiles::progressWhileReading(const QString& path) const {
  // About what reads and parses within the half second.
  constexpr qint64 readQuickly = 16 << 20;
  if (QFileInfo(path).size() < readQuickly) return nullptr;
  std::unique_ptr<QProgressDialog> progress = progressDialog();
  progress->setValue(0);
  QCoreApplication::processEvents();
  return progress;
}

// Runs the replay begun, piece by piece, each shown at once. A replay
// that has taken long since `running` started (the user's command) shows
// its progress (in `progress` when one shows already) and can be stopped
// between two pieces. Returns its last piece.
frontend::Session::Piece SessionFiles::replay(const QElapsedTimer& running, std::unique_ptr<QProgressDialog> progress) {
  // The progress is told, and the window answers, this often: pieces of
  // quick inputs come faster than a repaint is worth.
  constexpr qint64 toldEvery = 50;
  qint64 told = -toldEvery;
  for (;;) {
    const frontend::Session::Piece piece = session_.replay();
    if (piece.ended) return piece;
    if (!progress && running.elapsed() >= progressDelay_) progress = progressDialog();
    if (progress && running.elapsed() - told >= toldEvery) {
      told = running.elapsed();
      progress->setMaximum(int(piece.total));
      progress->setValue(int(piece.done));
      QCoreApplication::processEvents();
      if (progress->wasCanceled()) session_.stop();
    }
  }
}

QString SessionFiles::saveSession(const QString& path) {
  const QString error = writeFile(path, session_.core().fileText());
  if (error.isEmpty()) rememberRecent(path);
  return error;
}

QString SessionFiles::exportSession(const QString& path) const {
  return exportSession(path, frontend::exportFormatFor(path.toStdString()));
}

QString SessionFiles::exportSession(const QString& path, frontend::ExportFormat format) const {
  // Errors in the colour the console shows them in.
  const QString errorColor = errorColorOn(window_->palette().color(QPalette::Base)).name();
  return writeFile(path, frontend::exported(session_.transcript(), format, errorColor.toStdString()));
}

void SessionFiles::rememberRecent(const QString& path) {
  if (stateFile_.isEmpty()) return;
  QSettings state(stateFile_, QSettings::IniFormat);
  QStringList recent = state.value(recentKey).toStringList();
  const QString absolute = QFileInfo(path).absoluteFilePath();
  recent.removeAll(absolute);
  recent.prepend(absolute);
  while (recent.size() > mostRecent) recent.removeLast();
  state.setValue(recentKey, recent);
}

QStringList SessionFiles::recentFiles() const {
  return stateFile_.isEmpty() ? QStringList() : QSettings(stateFile_, QSettings::IniFormat).value(recentKey).toStringList();
}

void SessionFiles::openAndReport(const QString& path) {
  if (path.isEmpty()) return;
  const QString error = openSession(path);
  if (!error.isEmpty()) report(error);
  emit finished();
}

void SessionFiles::continueAndReport(const QString& log) {
  if (!log.isEmpty()) {
    const QString error = continueSession(log);
    if (!error.isEmpty()) report(error);
  }
  emit finished();
}

void SessionFiles::report(const QString& message) { QMessageBox::warning(window_, tr("Brantel Calc"), message); }

bool SessionFiles::accepts(const QMimeData* mime) const { return !sessionfile::filesIn(mime).isEmpty(); }

// Every session file dropped opens, one after the other.
void SessionFiles::openDropped(const QMimeData* mime) {
  for (const QString& path : sessionfile::filesIn(mime)) openAndReport(path);
}
