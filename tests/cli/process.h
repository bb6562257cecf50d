// SPDX-License-Identifier: MIT
// Runs a program with a given standard input and collects what it writes.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <thread>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <functional>
#include <string>
#include <vector>

namespace cli::testing {

struct Result {
  std::string out;
  std::string err;
  int status = -1;
};

#ifdef _WIN32

inline std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring wide(std::size_t(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), size);
  return wide;
}

// One argument quoted for a Windows command line, as the C runtime splits it.
inline std::wstring quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

// Reads a pipe to its end.
inline std::string drain(HANDLE pipe) {
  std::string text;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

// The same as below, through CreateProcessW and pipes. `inChild` has no
// counterpart here: tests that need it do not run on Windows. With
// `nullInput`, standard input is the NUL device instead of `input`.
inline Result runProgram(const std::string& path, const std::vector<std::string>& arguments,
                         const std::string& input, bool merged = false, const std::function<void()>& = {},
                         bool nullInput = false) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE inRead, inWrite, outRead, outWrite, errRead, errWrite;
  if (!CreatePipe(&inRead, &inWrite, &inherit, 0) || !CreatePipe(&outRead, &outWrite, &inherit, 0) ||
      !CreatePipe(&errRead, &errWrite, &inherit, 0)) {
    return {};
  }
  if (nullInput) {
    CloseHandle(inRead);
    inRead = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  }
  for (HANDLE ours : {inWrite, outRead, errRead}) SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);
  // A path of the build machine (under Wine) is reached through drive Z:.
  std::string program = path;
  if (!program.empty() && program[0] == '/') {
    program = "Z:" + program;
    for (char& c : program) c = c == '/' ? '\\' : c;
  }
  std::wstring command = quoted(widen(program));
  for (const std::string& argument : arguments) command += L" " + quoted(widen(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = merged ? outWrite : errWrite;
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  CloseHandle(inRead);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (!started) {
    for (HANDLE ours : {inWrite, outRead, errRead}) CloseHandle(ours);
    return {};
  }
  // Written and read side by side, so that large texts cannot deadlock.
  std::thread writer([&] {
    std::size_t written = 0;
    DWORD wrote = 0;
    while (written < input.size() &&
           WriteFile(inWrite, input.data() + written, DWORD(input.size() - written), &wrote, nullptr)) {
      written += wrote;
    }
    CloseHandle(inWrite);
  });
  Result result;
  std::thread errors([&] { result.err = drain(errRead); });
  result.out = drain(outRead);
  writer.join();
  errors.join();
  CloseHandle(outRead);
  CloseHandle(errRead);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  result.status = int(status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return result;
}

#else

// Standard output and error go to separate pipes, or to one pipe when
// `merged` is set (the result is then all in `out`). `inChild` runs in the
// child just before the program starts, to change its streams or limits.
inline Result runProgram(const std::string& path, const std::vector<std::string>& arguments,
                         const std::string& input, bool merged = false,
                         const std::function<void()>& inChild = {}) {
  // A program that stops reading early must not end the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(merged ? out[1] : err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (inChild) inChild();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Write and read together, so that a large input cannot deadlock on full pipes.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  Result result;
  std::size_t written = 0;
  bool inOpen = true, outOpen = true, errOpen = true;
  if (input.empty()) {
    close(in[1]);
    inOpen = false;
  }
  char buffer[65536];
  while (outOpen || errOpen) {
    std::vector<pollfd> fds;
    if (inOpen) fds.push_back({in[1], POLLOUT, 0});
    if (outOpen) fds.push_back({out[0], POLLIN, 0});
    if (errOpen) fds.push_back({err[0], POLLIN, 0});
    if (poll(fds.data(), fds.size(), 10000) <= 0) break;
    for (const pollfd& fd : fds) {
      if (fd.revents == 0) continue;
      if (fd.fd == in[1]) {
        const ssize_t n = write(in[1], input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        if (n < 0 || written == input.size()) {
          close(in[1]);
          inOpen = false;
        }
        continue;
      }
      const ssize_t n = read(fd.fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fd.fd);
        (fd.fd == out[0] ? outOpen : errOpen) = false;
      } else {
        (fd.fd == out[0] ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  if (inOpen) close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

#endif

}  // namespace cli::testing
