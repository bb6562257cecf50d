// SPDX-License-Identifier: MIT
// Starts a program and reports how long it took until its first window was
// mapped on the X display, and its resident memory at that moment:
//   map_timer COMMAND [ARG...]   ->   "<milliseconds> <resident KiB>"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Cuts off the six characters of the label; stol then passes over the blanks and stops at the
// unit. The result is -1 if the status has no such line.
long residentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: map_timer COMMAND [ARG...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "map_timer: cannot open the display\n");
    return 1;
  }
  // Asks for the map events of the root window's children. This comes before the fork, and XSync
  // waits until the server has handled it, so that even a very fast first window is reported.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[1], argv + 1);
    // Reached only if execvp failed. _exit keeps the child from running the exit handlers and
    // flushing the buffers it inherited.
    _exit(127);
  }
  const int fd = ConnectionNumber(display);
  int result = 1;
  for (;;) {
    // Empty the queue before each select: events Xlib has already read no longer make the socket
    // readable, so select could wait while one is pending.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify) continue;
      const auto mapped = std::chrono::steady_clock::now();
      const long rss = residentKiB(pid);
      std::printf("%.2f %ld\n", std::chrono::duration<double, std::milli>(mapped - start).count(), rss);
      result = 0;
      goto done;
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    // Set anew each round, since select on Linux changes it to the time left.
    timeval timeout{10, 0};
    if (select(fd + 1, &readable, nullptr, nullptr, &timeout) <= 0) {
      std::fprintf(stderr, "map_timer: no window was mapped within 10 s\n");
      goto done;
    }
  }
done:
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(display);
  return result;
}
