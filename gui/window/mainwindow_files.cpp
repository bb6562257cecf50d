// SPDX-License-Identifier: MIT
// The window's session files: the File menu (open, open recent, save,
// export, continue the previous session), the bar that offers the previous
// session, dropped files, and the log that keeps the session as it goes.
#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "frontend/file.h"
#include "frontend/sessionexport.h"
#include "frontend/sessionfile.h"
#include "gui/console/consoleview.h"
#include "gui/enginetext.h"
#include "gui/input/inputline.h"
#include "gui/window/mainwindow.h"
#include "script/interpreter/interpreter.h"
#include "ui_edit.h"

namespace {

const QString recentKey = QStringLiteral("session/recent");
// A replay runs its inputs in pieces of at most this many, or of as many
// as run in `pieceTime` milliseconds; each piece is laid out in the console
// at once, and between two pieces the window answers and Stop can be
// pressed. The progress shows once a replay has run `showProgressAfter`.
constexpr std::size_t replayPiece = 2'000;
constexpr qint64 pieceTime = 50;
constexpr qint64 showProgressAfter = 500;
constexpr qsizetype mostRecent = 8;

QString sessionFilter() {
  return QObject::tr("Sessions (*.%1);;All files (*)").arg(QLatin1String(session::extension));
}

QString writeFile(const QString& path, const QByteArray& bytes) {
  // Only ever a regular file is replaced: not a folder, a FIFO or a device.
  const QString name = QFileInfo(path).fileName();
  if (QFileInfo::exists(path) && !session::isRegularFile(path)) {
    return QObject::tr("%1 is not a regular file.").arg(name);
  }
  // The old file stays as it was unless the new one is complete.
  const std::string why = frontend::replaceFile(QFile::encodeName(path).toStdString(), bytes.toStdString());
  if (why.empty()) return {};
  return QObject::tr("%1 cannot be written: %2").arg(name, QString::fromLocal8Bit(why));
}

}  // namespace

QMenu* MainWindow::createFileMenu() {
  auto* fileMenu = new QMenu(tr("&File"), this);
  fileMenu->setObjectName(QStringLiteral("menuFile"));
  QAction* open = fileMenu->addAction(tr("&Open\u2026"), this, [this] {
    openAndReport(QFileDialog::getOpenFileName(this, tr("Open Session"), sessionFolder(), sessionFilter()));
  });
  open->setObjectName(QStringLiteral("actionOpen"));
  open->setShortcut(QKeySequence::Open);
  recentMenu_ = fileMenu->addMenu(tr("Open &Recent"));
  recentMenu_->setObjectName(QStringLiteral("menuRecent"));
  connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
  continueAction_ = fileMenu->addAction(tr("&Continue Previous Session"), this, [this] {
    const QString error = continuePreviousSession();
    if (!error.isEmpty()) reportFileError(error);
  });
  continueAction_->setObjectName(QStringLiteral("actionContinue"));
  continueAction_->setEnabled(false);
  fileMenu->addSeparator();
  QAction* save = fileMenu->addAction(tr("&Save Session As\u2026"), this, [this] {
    const QString suggested = sessionFolder() + QLatin1Char('/') +
                              QDate::currentDate().toString(QStringLiteral("'session-'yyyy-MM-dd'.calc'"));
    QString path = QFileDialog::getSaveFileName(this, tr("Save Session"), suggested, sessionFilter());
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + QLatin1String(session::extension);
    const QString error = saveSession(path);
    if (!error.isEmpty()) reportFileError(error);
  });
  save->setObjectName(QStringLiteral("actionSave"));
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  QAction* exportAction = fileMenu->addAction(tr("&Export\u2026"), this, [this] {
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Export Session"), sessionFolder() + QStringLiteral("/session.html"),
        tr("Web page (*.html);;Markdown (*.md);;Plain text (*.txt)"));
    if (path.isEmpty()) return;
    const QString error = exportSession(path);
    if (!error.isEmpty()) reportFileError(error);
  });
  exportAction->setObjectName(QStringLiteral("actionExport"));
  return fileMenu;
}

// A bar above the console that offers the previous session; hidden until
// there is one.
void MainWindow::createContinueBar() {
  continueBar_ = new QWidget;
  continueBar_->setObjectName(QStringLiteral("continueBar"));
  continueBar_->setAccessibleName(tr("Previous session"));
  auto* layout = new QHBoxLayout(continueBar_);
  layout->setContentsMargins(0, 0, 0, 0);
  continueText_ = new QLabel;
  continueText_->setWordWrap(true);
  auto* continueButton = new QPushButton(tr("Continue"));
  continueButton->setObjectName(QStringLiteral("continueButton"));
  continueButton->setAccessibleDescription(tr("Runs the previous session's inputs again here"));
  auto* dismiss = new QToolButton;
  dismiss->setObjectName(QStringLiteral("dismissButton"));
  dismiss->setText(QStringLiteral("\u00D7"));
  dismiss->setAccessibleName(tr("Dismiss"));
  dismiss->setToolTip(tr("Dismiss"));
  layout->addWidget(continueText_, 1);
  layout->addWidget(continueButton);
  layout->addWidget(dismiss);
  connect(continueButton, &QPushButton::clicked, this, [this] {
    const QString error = continuePreviousSession();
    if (!error.isEmpty()) reportFileError(error);
    input_->setFocus(Qt::OtherFocusReason);
  });
  connect(dismiss, &QToolButton::clicked, this, [this] {
    continueBar_->hide();
    input_->setFocus(Qt::OtherFocusReason);
  });
  edit->verticalLayout->insertWidget(0, continueBar_);
  continueBar_->hide();
}

// Keeps this window's session in `folder` from now on, and offers the
// session that ended last there.
void MainWindow::keepSession(const QString& folder) {
  previous_ = SessionLog::previous(folder);
  log_.start(folder);
  continueAction_->setEnabled(!previous_.isEmpty());
  if (previous_.isEmpty()) return;
  const QDateTime ended = QFileInfo(previous_).lastModified();
  const QString time = ended.time().toString(QStringLiteral("HH:mm"));
  const QString when = ended.date() == QDate::currentDate()
                           ? tr("today, %1").arg(time)
                           : QLocale().toString(ended.date(), QLocale::ShortFormat) + QStringLiteral(", ") + time;
  continueText_->setText(tr("Previous session from %1").arg(when));
  continueBar_->show();
}

QString MainWindow::openSession(const QString& path) {
  const session::Read read = session::read(path);
  if (!read.error.isEmpty()) return read.error;
  replay(read.inputs);
  rememberRecent(path);
  return {};
}

QString MainWindow::continuePreviousSession() {
  if (previous_.isEmpty()) return {};
  const session::Read read = session::read(previous_, session::Source::Log);
  if (!read.error.isEmpty()) return read.error;
  // Until this session's log holds all of the previous one, that one stays
  // and is what the next start offers, should this window be killed.
  log_.continuing(previous_);
  resumeAt_ += replay(read.inputs, resumeAt_);
  if (resumeAt_ < read.inputs.size()) {
    // Stopped: Continue goes on from here.
    continueText_->setText(tr("Continued %1 of %2 inputs of the previous session")
                               .arg(QLocale().toString(qulonglong(resumeAt_)),
                                    QLocale().toString(qulonglong(read.inputs.size()))));
    continueBar_->show();
    return {};
  }
  log_.continued(previous_);
  previous_.clear();
  resumeAt_ = 0;
  continueBar_->hide();
  continueAction_->setEnabled(false);
  return {};
}

// Each input runs as if typed, and the console takes them in pieces, each
// laid out once. A replay that takes long shows its progress and can be
// stopped between two pieces. Returns how many inputs ran.
std::size_t MainWindow::replay(const std::vector<session::Recorded>& inputs, std::size_t from) {
  QElapsedTimer running;
  running.start();
  std::unique_ptr<QProgressDialog> progress;
  std::size_t done = from;
  while (done < inputs.size()) {
    const std::size_t first = transcript_.size();
    QElapsedTimer piece;
    piece.start();
    replaying_ = true;
    while (done < inputs.size() && transcript_.size() - first < replayPiece && piece.elapsed() < pieceTime) {
      transcript_.add(replayOne(inputs[done++]));
    }
    replaying_ = false;
    console_->grew();
    // The new entries go into this session's log in one write.
    logEntriesFrom(first);
    if (done == inputs.size()) break;
    if (!progress && running.elapsed() >= showProgressAfter) {
      progress = std::make_unique<QProgressDialog>(tr("Opening the session\u2026"), tr("Stop"), 0,
                                                      int(inputs.size() - from), this);
      progress->setObjectName(QStringLiteral("replayProgress"));
      // The window takes no input meanwhile: an input typed in between
      // would run in the middle of the file's.
      progress->setWindowModality(Qt::WindowModal);
      progress->setMinimumDuration(0);
    }
    if (progress) {
      // The panels point into the session's values: read again before
      // anything can paint them (setValue() of a modal dialog already
      // lets events through).
      refreshVariables();
      progress->setValue(int(done - from));
      QCoreApplication::processEvents();
      if (progress->wasCanceled()) break;
    }
  }
  refreshVariables();
  refreshPlot();
  return done - from;
}

frontend::Entry MainWindow::replayOne(const session::Recorded& recorded) {
  const std::string latin1 = script::toSource(recorded.input);
  // Only the names exit and quit can reach their function: reading any
  // name bound to a function calls it, so it is never bound elsewhere.
  const bool mayQuit = latin1.find("exit") != std::string::npos || latin1.find("quit") != std::string::npos;
  if (mayQuit && interpreter->wouldQuit(latin1)) {
    frontend::Entry skipped;
    skipped.input = script::latin1ToUtf8(latin1);
    skipped.note = tr("skipped: exit and quit are not run from a file").toStdString();
    skipped.skipped = true;
    return skipped;
  }
  quitWhileReplaying_ = false;
  const script::Outcome outcome = script::evaluateLine(*interpreter, latin1);
  frontend::Entry entry = frontend::entryOf(latin1, outcome);
  if (recorded.output && !frontend::sameOutcome(outcome, *recorded.output)) {
    entry.note = tr("was: %1").arg(QString::fromStdString(*recorded.output)).toStdString();
  }
  if (quitWhileReplaying_) entry.note = tr("exit and quit are not run from a file").toStdString();
  return entry;
}

QString MainWindow::saveSession(const QString& path) {
  const QString error = writeFile(path, QByteArray::fromStdString(frontend::sessionfile::fileText(transcript_)));
  if (error.isEmpty()) rememberRecent(path);
  return error;
}

QString MainWindow::exportSession(const QString& path) const {
  const frontend::ExportFormat format = frontend::exportFormatFor(path.toStdString());
  return writeFile(path,
                   QByteArray::fromStdString(frontend::exported(transcript_, format, console_->errorColor().toStdString())));
}

// The skipped entries are left out, as in any session file.
void MainWindow::logEntriesFrom(std::size_t first) {
  if (log_.path().isEmpty()) return;
  if (log_.append(transcript_, first)) {
    troubleOver(Trouble::Log);
  } else {
    sayOnce(Trouble::Log, tr("The session log waits for room on the disk; it catches up once there is some."));
  }
}

void MainWindow::rememberRecent(const QString& path) {
  if (stateFile_.isEmpty()) return;
  QSettings state(stateFile_, QSettings::IniFormat);
  QStringList recent = state.value(recentKey).toStringList();
  const QString absolute = QFileInfo(path).absoluteFilePath();
  recent.removeAll(absolute);
  recent.prepend(absolute);
  while (recent.size() > mostRecent) recent.removeLast();
  state.setValue(recentKey, recent);
}

void MainWindow::fillRecentMenu() {
  recentMenu_->clear();
  const QStringList recent =
      stateFile_.isEmpty() ? QStringList() : QSettings(stateFile_, QSettings::IniFormat).value(recentKey).toStringList();
  for (const QString& path : recent) {
    // The name to pick by, the whole path to tell two apart.
    QAction* action = recentMenu_->addAction(QFileInfo(path).fileName(), this, [this, path] { openAndReport(path); });
    action->setToolTip(path);
    action->setStatusTip(path);
  }
  if (recent.isEmpty()) recentMenu_->addAction(tr("No recent sessions"))->setEnabled(false);
}

// Where the file dialogs start: beside the newest session file opened or
// saved, else in the documents folder.
QString MainWindow::sessionFolder() const {
  if (!stateFile_.isEmpty()) {
    const QStringList recent = QSettings(stateFile_, QSettings::IniFormat).value(recentKey).toStringList();
    if (!recent.isEmpty() && QFileInfo(recent.first()).dir().exists()) return QFileInfo(recent.first()).absolutePath();
  }
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void MainWindow::openAndReport(const QString& path) {
  if (path.isEmpty()) return;
  const QString error = openSession(path);
  if (!error.isEmpty()) reportFileError(error);
  input_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::reportFileError(const QString& message) {
  QMessageBox::warning(this, tr("Brantel Calc"), message);
}

void MainWindow::sayOnce(Trouble trouble, const QString& message) {
  if (told_.contains(trouble)) return;
  told_.insert(trouble, message);
  showTroubles();
}

void MainWindow::troubleOver(Trouble trouble) {
  if (told_.remove(trouble) > 0) showTroubles();
}

// What the window cannot keep, in a note at the foot of the window that
// wraps rather than being cut off.
void MainWindow::showTroubles() {
  if (troubleNote_ == nullptr) {
    troubleNote_ = new QLabel;
    troubleNote_->setObjectName(QStringLiteral("troubleNote"));
    troubleNote_->setWordWrap(true);
    statusBar()->addWidget(troubleNote_, 1);
  }
  troubleNote_->setText(told_.values().join(QLatin1Char(' ')));
  statusBar()->setVisible(!told_.isEmpty());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!session::filesIn(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// Every session file dropped opens, one after the other.
void MainWindow::dropEvent(QDropEvent* event) {
  const QStringList paths = session::filesIn(event->mimeData());
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  // Typing goes on here once the files have run.
  activateWindow();
  for (const QString& path : paths) openAndReport(path);
}
