// SPDX-License-Identifier: MIT
// What the window cannot keep for the user (the input history, the session
// log, on a full disk), said once in a note at the foot of the window that
// wraps rather than being cut off, and gone once it is over.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class QLabel;
class QMainWindow;

class TroubleNote : public QObject {
  Q_OBJECT

 public:
  enum class Trouble { History, Log };

  // The note goes into the window's status bar, made when first needed.
  explicit TroubleNote(QMainWindow* window);

  // Says the message while the trouble lasts (once, however often it is
  // told), and takes it back once it is over.
  void follow(Trouble trouble, bool troubled, const QString& message);

 private:
  void show();

  QMainWindow* window_;
  QLabel* note_ = nullptr;  // made when first needed
  QMap<Trouble, QString> told_;
};
