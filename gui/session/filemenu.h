// SPDX-License-Identifier: MIT
// The File menu and its dialogs: New Session, Open (a dialog, Open Recent,
// the sessions folder), Continue Previous Session, whether to continue at
// start, Save Session As and Export. What each does with the session is
// SessionFiles' job; this asks the user where.
#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QWidget;
class SessionFiles;

class FileMenu : public QObject {
  Q_OBJECT

 public:
  // Dialogs show over `window`.
  FileMenu(SessionFiles& files, QWidget* window);

  // The menu, made once.
  QMenu* create();

 private:
  void fillRecentMenu();
  void fillContinueMenu();
  // The Open dialog, starting in `startIn`; the folder of the sessions
  // kept is one of its places.
  void chooseAndOpen(const QString& startIn);
  void chooseAndSave();
  void chooseAndExport();
  // Where the file dialogs start: beside the newest session file opened or
  // saved, else in the documents folder.
  QString folder() const;

  SessionFiles& files_;
  QWidget* window_;
  QMenu* recentMenu_ = nullptr;
  QMenu* continueMenu_ = nullptr;
  QAction* continueAtStart_ = nullptr;
};
