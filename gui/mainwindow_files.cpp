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
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "gui/consoleview.h"
#include "gui/enginetext.h"
#include "gui/inputline.h"
#include "gui/mainwindow.h"
#include "gui/sessionexport.h"
#include "script/interpreter/interpreter.h"
#include "ui_edit.h"

namespace {

const QString recentKey = QStringLiteral("session/recent");
// How many inputs of a file the console takes at once.
constexpr qsizetype replayPiece = 2'000;
constexpr qsizetype mostRecent = 8;

QString sessionFilter() {
  return QObject::tr("Sessions (*.%1);;All files (*)").arg(QLatin1String(session::extension));
}

QString writeFile(const QString& path, const QByteArray& bytes) {
  // Only ever a regular file is replaced: not a folder, a FIFO or a device.
  const QFileInfo target(path);
  if (target.exists() && !session::isRegularFile(path)) {
    return QObject::tr("%1 is not a regular file.").arg(target.fileName());
  }
  // Written aside and renamed into place: a failed write leaves the old
  // file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    return QObject::tr("%1 cannot be written: %2").arg(QFileInfo(path).fileName(), file.errorString());
  }
  return {};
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
  const session::Read read = session::read(previous_);
  if (!read.error.isEmpty()) return read.error;
  replay(read.inputs);
  // Its inputs are in this session's log now.
  SessionLog::forget(previous_);
  previous_.clear();
  continueBar_->hide();
  continueAction_->setEnabled(false);
  return {};
}

// Each input runs as if typed, and the console takes them in pieces, each
// laid out once. A long file shows its progress, and can be stopped
// between two pieces.
void MainWindow::replay(const QList<session::Recorded>& inputs) {
  std::unique_ptr<QProgressDialog> progress;
  if (inputs.size() > replayPiece) {
    progress = std::make_unique<QProgressDialog>(tr("Opening the session\u2026"), tr("Stop"), 0, int(inputs.size()), this);
    progress->setObjectName(QStringLiteral("replayProgress"));
    // The window takes no input meanwhile: an input typed in between
    // would run in the middle of the file's.
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
  }
  for (qsizetype start = 0; start < inputs.size(); start += replayPiece) {
    replayPart(inputs.mid(start, replayPiece));
    if (progress) {
      progress->setValue(int(std::min(start + replayPiece, inputs.size())));
      QCoreApplication::processEvents();
      if (progress->wasCanceled()) break;
    }
  }
  refreshVariables();
  refreshPlot();
}

void MainWindow::replayPart(const QList<session::Recorded>& inputs) {
  QList<ConsoleView::Added> added;
  added.reserve(inputs.size());
  replaying_ = true;
  for (const session::Recorded& recorded : inputs) {
    const std::string latin1 = sourceOf(recorded.input);
    const QString source = fromEngine(latin1) + QLatin1Char('\n');
    // Only the names exit and quit can reach their function: reading any
    // name bound to a function calls it, so it is never bound elsewhere.
    const bool mayQuit = latin1.find("exit") != std::string::npos || latin1.find("quit") != std::string::npos;
    if (mayQuit && interpreter->wouldQuit(latin1)) {
      ConsoleView::Added skipped;
      skipped.source = source;
      skipped.note = tr("skipped: exit and quit are not run from a file");
      skipped.skipped = true;
      added.append(std::move(skipped));
      continue;
    }
    quitWhileReplaying_ = false;
    script::Outcome outcome = script::evaluateLine(*interpreter, latin1);
    QString note;
    if (recorded.output && !session::sameOutcome(entryText(outcome), *recorded.output)) {
      note = tr("was: %1").arg(*recorded.output);
    }
    if (quitWhileReplaying_) note = tr("exit and quit are not run from a file");
    added.append({source, std::move(outcome), note, false});
  }
  replaying_ = false;
  console_->addEntries(added);
  // The new entries go into this session's log in one write.
  logEntriesFrom(console_->entries().size() - added.size());
}

QList<session::Entry> MainWindow::sessionEntries(qsizetype first) const {
  const QList<ConsoleView::Entry>& shown = console_->entries();
  QList<session::Entry> entries;
  entries.reserve(shown.size() - first);
  for (qsizetype i = first; i < shown.size(); ++i) {
    const ConsoleView::Entry& entry = shown.at(i);
    entries.append({entry.input.text(), entry.text(), entry.failed, entry.note, entry.skipped});
  }
  return entries;
}

QString MainWindow::saveSession(const QString& path) {
  const QString error = writeFile(path, session::write(sessionEntries()));
  if (error.isEmpty()) rememberRecent(path);
  return error;
}

QString MainWindow::exportSession(const QString& path) const {
  return writeFile(path, session::exported(sessionEntries(), session::exportFormatFor(path), console_->errorColor()));
}

// The skipped entries are left out, as in any session file.
void MainWindow::logEntriesFrom(qsizetype first) { log_.append(sessionEntries(first)); }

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
