// SPDX-License-Identifier: MIT
#include "gui/app/endsignals.h"

#include <QObject>

#ifdef Q_OS_UNIX
#include <QApplication>
#include <QMainWindow>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only write a byte; the event loop hears it on the
// other end of this pair and does the rest.
int ends[2] = {-1, -1};

void noteEndSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(ends[1], &byte, 1);
}

}  // namespace

void closeWindowsOnEndSignals(QObject* owner) {
  if (ends[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  // Belongs to its Qt owner.
  auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, owner);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char byte = 0;
    [[maybe_unused]] const auto got = ::read(ends[0], &byte, 1);
    // Only the main windows, as a click on their close button would: a
    // floating panel closed on its own would be kept as closed. Dialogs go
    // with the event loop.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMainWindow*>(widget) != nullptr) widget->close();
    }
    QCoreApplication::quit();
  });
  struct sigaction action = {};
  action.sa_handler = noteEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

#else

void closeWindowsOnEndSignals(QObject*) {}

#endif
