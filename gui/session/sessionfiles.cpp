// SPDX-License-Identifier: MIT
#include "gui/session/sessionfiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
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
#include <QStandardPaths>
#include <QToolButton>
#include <algorithm>
#include <iterator>
#include <memory>

#include "frontend/file.h"
#include "gui/errorcolor.h"
#include "gui/session/session.h"
#include "gui/session/sessionfile.h"

namespace {

const QString recentKey = QStringLiteral("session/recent");
// A replay runs its inputs in pieces of at most this many, or of as many
// as run in `pieceTime` milliseconds; each piece is shown at once, and
// between two pieces the window answers and Stop can be pressed. The
// progress shows once a replay has run for the progress delay.
constexpr std::size_t replayPiece = 2'000;
constexpr qint64 pieceTime = 50;
constexpr qsizetype mostRecent = 8;

QString sessionFilter() {
  return QObject::tr("Sessions (*.%1);;All files (*)").arg(QLatin1String(sessionfile::extension));
}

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

SessionFiles::SessionFiles(Session& session, QWidget* window) : QObject(window), session_(session), window_(window) {
  createContinueBar();
  // Each input goes into the log as soon as it is shown; an input that
  // ended the session is not kept for continuing it.
  connect(&session_, &Session::changed, this, [this](std::size_t first) {
    if (!session_.quitting()) logFrom(first);
  });
}

SessionFiles::~SessionFiles() = default;

QMenu* SessionFiles::createMenu() {
  auto* fileMenu = new QMenu(tr("&File"), window_);
  fileMenu->setObjectName(QStringLiteral("menuFile"));
  QAction* open = fileMenu->addAction(tr("&Open\u2026"), this, [this] {
    openAndReport(QFileDialog::getOpenFileName(window_, tr("Open Session"), folder(), sessionFilter()));
  });
  open->setObjectName(QStringLiteral("actionOpen"));
  open->setShortcut(QKeySequence::Open);
  recentMenu_ = fileMenu->addMenu(tr("Open &Recent"));
  recentMenu_->setObjectName(QStringLiteral("menuRecent"));
  connect(recentMenu_, &QMenu::aboutToShow, this, &SessionFiles::fillRecentMenu);
  continueAction_ = fileMenu->addAction(tr("&Continue Previous Session"), this, [this] {
    const QString error = continuePreviousSession();
    if (!error.isEmpty()) report(error);
  });
  continueAction_->setObjectName(QStringLiteral("actionContinue"));
  continueAction_->setEnabled(!previous_.isEmpty());
  fileMenu->addSeparator();
  QAction* save = fileMenu->addAction(tr("&Save Session As\u2026"), this, [this] {
    const QString suggested =
        folder() + QLatin1Char('/') + QDate::currentDate().toString(QStringLiteral("'session-'yyyy-MM-dd'.calc'"));
    QString path = QFileDialog::getSaveFileName(window_, tr("Save Session"), suggested, sessionFilter());
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + QLatin1String(sessionfile::extension);
    const QString error = saveSession(path);
    if (!error.isEmpty()) report(error);
  });
  save->setObjectName(QStringLiteral("actionSave"));
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  QAction* exportAction = fileMenu->addAction(tr("&Export\u2026"), this, [this] {
    // The type chosen decides the format, and gives its extension to a
    // name typed without one.
    const struct {
      QString filter;
      frontend::ExportFormat format;
      QLatin1String extension;
    } types[] = {{tr("Web page (*.html)"), frontend::ExportFormat::Html, QLatin1String("html")},
                 {tr("Markdown (*.md)"), frontend::ExportFormat::Markdown, QLatin1String("md")},
                 {tr("Plain text (*.txt)"), frontend::ExportFormat::Text, QLatin1String("txt")}};
    QStringList filters;
    for (const auto& type : types) filters << type.filter;
    QString chosen = filters.first();
    QString path = QFileDialog::getSaveFileName(window_, tr("Export Session"), folder() + QStringLiteral("/session.html"),
                                                filters.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty()) return;
    const auto type = std::find_if(std::begin(types), std::end(types), [&](const auto& t) { return t.filter == chosen; });
    if (type == std::end(types)) {
      const QString error = exportSession(path);
      if (!error.isEmpty()) report(error);
      return;
    }
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + type->extension;
    const QString error = exportSession(path, type->format);
    if (!error.isEmpty()) report(error);
  });
  exportAction->setObjectName(QStringLiteral("actionExport"));
  return fileMenu;
}

void SessionFiles::createContinueBar() {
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
    if (!error.isEmpty()) report(error);
    emit finished();
  });
  connect(dismiss, &QToolButton::clicked, this, [this] {
    continueBar_->hide();
    emit finished();
  });
  continueBar_->hide();
}

void SessionFiles::keepIn(const QString& folder, const QString& stateFile) {
  stateFile_ = stateFile;
  previous_ = SessionLog::previous(folder);
  log_.start(folder);
  if (continueAction_ != nullptr) continueAction_->setEnabled(!previous_.isEmpty());
  if (previous_.isEmpty()) return;
  const QDateTime ended = QFileInfo(previous_).lastModified();
  const QString time = ended.time().toString(QStringLiteral("HH:mm"));
  const QString when = ended.date() == QDate::currentDate()
                           ? tr("today, %1").arg(time)
                           : QLocale().toString(ended.date(), QLocale::ShortFormat) + QStringLiteral(", ") + time;
  continueText_->setText(tr("Previous session from %1").arg(when));
  continueBar_->show();
}

QString SessionFiles::openSession(const QString& path) {
  const sessionfile::Read read = sessionfile::read(path);
  if (!read.error.isEmpty()) return read.error;
  replay(read.inputs);
  rememberRecent(path);
  return {};
}

QString SessionFiles::continuePreviousSession() {
  if (previous_.isEmpty()) return {};
  const sessionfile::Read read = sessionfile::read(previous_, sessionfile::Source::Log);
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
  if (continueAction_ != nullptr) continueAction_->setEnabled(false);
  return {};
}

// Each input runs as if typed, in pieces, each shown at once. A replay
// that takes long shows its progress and can be stopped between two
// pieces. Returns how many inputs ran.
std::size_t SessionFiles::replay(const std::vector<frontend::sessionfile::Recorded>& inputs, std::size_t from) {
  QElapsedTimer running;
  running.start();
  std::unique_ptr<QProgressDialog> progress;
  std::size_t done = from;
  while (done < inputs.size()) {
    done = session_.replay(inputs, done, replayPiece, pieceTime);
    if (done == inputs.size()) break;
    if (!progress && running.elapsed() >= progressDelay_) {
      progress = std::make_unique<QProgressDialog>(tr("Opening the session\u2026"), tr("Stop"), 0,
                                                   int(inputs.size() - from), window_);
      progress->setObjectName(QStringLiteral("replayProgress"));
      // The window takes no input meanwhile: an input typed in between
      // would run in the middle of the file's.
      progress->setWindowModality(Qt::WindowModal);
      progress->setMinimumDuration(0);
    }
    if (progress) {
      progress->setValue(int(done - from));
      QCoreApplication::processEvents();
      if (progress->wasCanceled()) break;
    }
  }
  return done - from;
}

QString SessionFiles::saveSession(const QString& path) {
  const QString error = writeFile(path, frontend::sessionfile::fileText(session_.transcript()));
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

// The skipped entries are left out, as in any session file.
void SessionFiles::logFrom(std::size_t first) {
  if (log_.path().isEmpty()) return;
  emit logKept(log_.append(session_.transcript(), first));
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

void SessionFiles::fillRecentMenu() {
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
QString SessionFiles::folder() const {
  if (!stateFile_.isEmpty()) {
    const QStringList recent = QSettings(stateFile_, QSettings::IniFormat).value(recentKey).toStringList();
    if (!recent.isEmpty() && QFileInfo(recent.first()).dir().exists()) return QFileInfo(recent.first()).absolutePath();
  }
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void SessionFiles::openAndReport(const QString& path) {
  if (path.isEmpty()) return;
  const QString error = openSession(path);
  if (!error.isEmpty()) report(error);
  emit finished();
}

void SessionFiles::report(const QString& message) { QMessageBox::warning(window_, tr("Brantel Calc"), message); }

bool SessionFiles::accepts(const QMimeData* mime) const { return !sessionfile::filesIn(mime).isEmpty(); }

// Every session file dropped opens, one after the other.
void SessionFiles::openDropped(const QMimeData* mime) {
  for (const QString& path : sessionfile::filesIn(mime)) openAndReport(path);
}
