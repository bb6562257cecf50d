// SPDX-License-Identifier: MIT
#include "gui/session/filemenu.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <iterator>

#include "frontend/sessionfile.h"
#include "gui/session/previoussessions.h"
#include "gui/session/sessionfiles.h"
#include "gui/session/sessionlog.h"

namespace {

// Builds the File menu and runs its dialogs, leaving the work on the session to SessionFiles.
// create() wires the actions once, while the two submenus are filled again each time they are
// about to open. The choose methods ask for a path, treat an empty answer as cancelled and hand
// the path on; saving and exporting get back an error text, empty on success, which goes to
// report(). folder() gives the dialogs their starting place.
QString sessionFilter() {
  return QObject::tr("Sessions (*.%1);;All files (*)").arg(QLatin1String(frontend::sessionfile::extension));
}

}  // namespace

// The window becomes the Qt parent and so deletes this object; `files` is held by reference and
// must outlive it.
FileMenu::FileMenu(SessionFiles& files, QWidget* window) : QObject(window), files_(files), window_(window) {}

// Call it once: a second call would point the menu members at new menus, and the fill methods
// would no longer reach the first ones.
QMenu* FileMenu::create() {
  auto* fileMenu = new QMenu(tr("&File"), window_);
  fileMenu->setObjectName(QStringLiteral("menuFile"));
  QAction* newSession = fileMenu->addAction(tr("&New Session"), &files_, &SessionFiles::newSession);
  newSession->setObjectName(QStringLiteral("actionNewSession"));
  newSession->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  // folder() is asked at the click, not here, so the dialog starts beside the file that is newest
  // by then.
  QAction* open = fileMenu->addAction(tr("&Open\u2026"), this, [this] { chooseAndOpen(folder()); });
  open->setObjectName(QStringLiteral("actionOpen"));
  open->setShortcut(QKeySequence::Open);
  recentMenu_ = fileMenu->addMenu(tr("Open &Recent"));
  recentMenu_->setObjectName(QStringLiteral("menuRecent"));
  connect(recentMenu_, &QMenu::aboutToShow, this, &FileMenu::fillRecentMenu);
  // Every session left since the last start, each continued on its own.
  continueMenu_ = fileMenu->addMenu(tr("&Continue Previous Session"));
  continueMenu_->setObjectName(QStringLiteral("menuContinue"));
  continueMenu_->menuAction()->setObjectName(QStringLiteral("actionContinue"));
  // Sets the state at creation; offeredChanged keeps it up to date from then on.
  continueMenu_->menuAction()->setEnabled(!files_.previousSessions().isEmpty());
  connect(continueMenu_, &QMenu::aboutToShow, this, &FileMenu::fillContinueMenu);
  connect(&files_, &SessionFiles::offeredChanged, continueMenu_->menuAction(), &QAction::setEnabled);
  continueAtStart_ = fileMenu->addAction(tr("Continue the &Last Session at Start"));
  continueAtStart_->setObjectName(QStringLiteral("actionContinueAtStart"));
  continueAtStart_->setCheckable(true);
  // Set before toggled is connected, so showing the stored setting does not write it back.
  continueAtStart_->setChecked(files_.continuesAtStart());
  connect(continueAtStart_, &QAction::toggled, &files_, &SessionFiles::setContinuesAtStart);
  connect(&files_, &SessionFiles::continuesAtStartChanged, continueAtStart_, [this](bool continues) {
    // Without the blocker, setChecked() would emit toggled and send the setting straight back to
    // SessionFiles, which has just announced it.
    const QSignalBlocker told(continueAtStart_);
    continueAtStart_->setChecked(continues);
  });
  // The sessions a window ended may have changed since the menu was last
  // shown.
  connect(fileMenu, &QMenu::aboutToShow, &files_, &SessionFiles::findOffered);
  fileMenu->addSeparator();
  QAction* save = fileMenu->addAction(tr("&Save Session As\u2026"), this, &FileMenu::chooseAndSave);
  save->setObjectName(QStringLiteral("actionSave"));
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  QAction* exportAction = fileMenu->addAction(tr("&Export\u2026"), this, &FileMenu::chooseAndExport);
  exportAction->setObjectName(QStringLiteral("actionExport"));
  return fileMenu;
}

void FileMenu::chooseAndSave() {
  // The quoted parts of the format are copied literally; the year comes first and the month and
  // day have two digits, so the suggested names sort by date.
  const QString suggested =
      folder() + QLatin1Char('/') + QDate::currentDate().toString(QStringLiteral("'session-'yyyy-MM-dd'.calc'"));
  QString path = QFileDialog::getSaveFileName(window_, tr("Save Session"), suggested, sessionFilter());
  if (path.isEmpty()) return;
  // A name with any suffix is kept as typed: "notes" gets the session extension, "notes.txt" stays
  // "notes.txt".
  if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + QLatin1String(frontend::sessionfile::extension);
  const QString error = files_.saveSession(path);
  if (!error.isEmpty()) files_.report(error);
}

// The filter picked in the dialog outranks the file name: "notes.txt" saved with the Markdown
// filter is written as Markdown, and "notes" becomes "notes.md".
void FileMenu::chooseAndExport() {
  // The type chosen decides the format, and gives its extension to a name
  // typed without one.
  const struct {
    QString filter;
    frontend::ExportFormat format;
    QLatin1String extension;
  } types[] = {{tr("Web page (*.html)"), frontend::ExportFormat::Html, QLatin1String("html")},
               {tr("Markdown (*.md)"), frontend::ExportFormat::Markdown, QLatin1String("md")},
               {tr("Plain text (*.txt)"), frontend::ExportFormat::Text, QLatin1String("txt")}};
  QStringList filters;
  for (const auto& type : types) filters << type.filter;
  // Goes in as the filter selected at first, the web page, and comes back as the one the user left
  // selected.
  QString chosen = filters.first();
  QString path = QFileDialog::getSaveFileName(window_, tr("Export Session"), folder() + QStringLiteral("/session.html"),
                                              filters.join(QStringLiteral(";;")), &chosen);
  if (path.isEmpty()) return;
  // The dialog reports a filter by its text, so the match is made against the same translated
  // strings that were given to it.
  const auto type = std::find_if(std::begin(types), std::end(types), [&](const auto& t) { return t.filter == chosen; });
  QString error;
  // The dialog may return a text that is none of these filters; then the path is passed on without
  // a format.
  if (type == std::end(types)) {
    error = files_.exportSession(path);
  } else {
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + type->extension;
    error = files_.exportSession(path, type->format);
  }
  if (!error.isEmpty()) files_.report(error);
}

// The sessions as the File menu found them when it opened.
void FileMenu::fillContinueMenu() {
  // Clearing also deletes the actions the menu owns, and their connections with them.
  continueMenu_->clear();
  for (const PreviousSessions::Ended& ended : files_.offered()) {
    // The lambda below runs at the click, when the list it came from may have been rebuilt, so it
    // keeps its own copy of the path.
    const QString path = ended.log;
    // A menu takes "&" for a shortcut key.
    QString text = PreviousSessions::describe(ended).replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* action = continueMenu_->addAction(text, &files_, [this, path] { files_.continueAndReport(path); });
    action->setStatusTip(path);
  }
  // A disabled line tells the user why there is nothing to pick.
  if (files_.offered().empty()) continueMenu_->addAction(tr("No previous sessions"))->setEnabled(false);
}

void FileMenu::fillRecentMenu() {
  recentMenu_->clear();
  const QStringList recent = files_.recentFiles();
  for (const QString& path : recent) {
    // The name to pick by, the whole path to tell two apart.
    QAction* action = recentMenu_->addAction(QFileInfo(path).fileName(), &files_, [this, path] { files_.openAndReport(path); });
    action->setToolTip(path);
    action->setStatusTip(path);
  }
  if (recent.isEmpty()) recentMenu_->addAction(tr("No recent sessions"))->setEnabled(false);
  // The logs of the sessions kept, each a file that can be opened as well.
  if (!files_.dataFolder().isEmpty()) {
    // This entry comes after the recent files or their placeholder, and is left out when there is
    // no data folder.
    recentMenu_->addSeparator();
    QAction* sessions = recentMenu_->addAction(
        tr("&Sessions Folder\u2026"), this, [this] { chooseAndOpen(SessionLog::sessionsFolder(files_.dataFolder())); });
    sessions->setObjectName(QStringLiteral("actionSessionsFolder"));
  }
}

// Runs a modal dialog that lives on the stack, so control returns here only once the user has
// chosen or cancelled.
void FileMenu::chooseAndOpen(const QString& startIn) {
  QFileDialog dialog(window_, tr("Open Session"), startIn, sessionFilter());
  dialog.setObjectName(QStringLiteral("openDialog"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!files_.dataFolder().isEmpty()) {
    // setSidebarUrls() replaces the whole list, so the existing places are read first and the
    // sessions folder is added at their end.
    QList<QUrl> places = dialog.sidebarUrls();
    places.append(QUrl::fromLocalFile(SessionLog::sessionsFolder(files_.dataFolder())));
    dialog.setSidebarUrls(places);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  files_.openAndReport(dialog.selectedFiles().constFirst());
}

QString FileMenu::folder() const {
  const QStringList recent = files_.recentFiles();
  // Only the folder has to exist: a recent file since deleted still leads to its folder, but a
  // removed folder falls back to the documents.
  if (!recent.isEmpty() && QFileInfo(recent.first()).dir().exists()) return QFileInfo(recent.first()).absolutePath();
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
