// SPDX-License-Identifier: MIT
#include "frontend/file.h"

#include <atomic>
#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#endif

namespace frontend {
namespace {

// A name beside `path` that no other writer uses: the process and a count.
std::string asideName(const std::string& path) {
  static std::atomic<unsigned> count{0};
#ifdef _WIN32
  const unsigned long process = GetCurrentProcessId();
#else
  const unsigned long process = static_cast<unsigned long>(::getpid());
#endif
  return path + ".~" + std::to_string(process) + "-" + std::to_string(count++);
}

#ifdef _WIN32
std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring text(std::size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), length);
  return text;
}
#endif

}  // namespace

#ifdef _WIN32

File::File(const std::string& path, Mode mode) {
  const bool append = mode == Mode::Append;
  HANDLE handle = CreateFileW(wide(path).c_str(), append ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              append ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) handle_ = handle;
}

void File::close() {
  if (handle_ != nullptr) CloseHandle(handle_);
  handle_ = nullptr;
}

File::File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

bool File::isOpen() const { return handle_ != nullptr; }

bool File::isRegular() const { return isOpen() && GetFileType(handle_) == FILE_TYPE_DISK; }

std::int64_t File::size() const {
  LARGE_INTEGER size{};
  if (!isOpen() || !GetFileSizeEx(handle_, &size)) return -1;
  return size.QuadPart;
}

bool File::readAt(std::int64_t offset, std::size_t count, std::string& bytes) const {
  bytes.assign(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    OVERLAPPED at{};
    const std::int64_t from = offset + std::int64_t(done);
    at.Offset = DWORD(from & 0xFFFFFFFF);
    at.OffsetHigh = DWORD(from >> 32);
    DWORD read = 0;
    const DWORD piece = DWORD(std::min<std::size_t>(count - done, 1u << 30));
    if (!ReadFile(handle_, bytes.data() + done, piece, &read, &at) || read == 0) return false;
    done += read;
  }
  return true;
}

bool File::writeAll(std::string_view bytes) {
  // Opened for writing anywhere (cutting a torn write off needs that), so
  // each write starts from the end, as an append does.
  LARGE_INTEGER end{};
  if (!SetFilePointerEx(handle_, end, nullptr, FILE_END)) return false;
  while (!bytes.empty()) {
    DWORD wrote = 0;
    const DWORD piece = DWORD(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(handle_, bytes.data(), piece, &wrote, nullptr) || wrote == 0) return false;
    bytes.remove_prefix(wrote);
  }
  return true;
}

bool File::truncate(std::int64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  return SetFileInformationByHandle(handle_, FileEndOfFileInfo, &end, sizeof end) != 0;
}

bool File::tryLock() {
  OVERLAPPED whole{};
  return isOpen() && LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                                &whole) != 0;
}

bool File::sync() { return isOpen() && FlushFileBuffers(handle_) != 0; }

bool isRegularFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

std::string lastError() {
  char* text = nullptr;
  const DWORD code = GetLastError();
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

namespace {

// Removes what replacements of `path` killed part-way left beside it
// ("name.~PID-N"): files that nothing has written to for a while and that
// no writer has open (a writer shares its file with no one).
void sweepAsides(const std::string& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide(path + ".~*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const std::size_t slash = path.find_last_of("/\\");
  const std::wstring folder = slash == std::string::npos ? std::wstring() : wide(path.substr(0, slash + 1));
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  // Ten seconds, in the file times' 100 ns ticks.
  constexpr unsigned long long quiet = 100'000'000ULL;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && ticks(found.ftLastWriteTime) + quiet < ticks(now)) {
      DeleteFileW((folder + found.cFileName).c_str());
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

std::string replaceFile(const std::string& path, std::string_view bytes, bool forced) {
  const std::wstring target = wide(path);
  sweepAsides(path);
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES && !isRegularFile(path)) {
    return "not a regular file";
  }
  const std::wstring aside = wide(asideName(path));
  HANDLE handle =
      CreateFileW(aside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastError();
  File written;
  written.handle_ = handle;
  if (!written.writeAll(bytes) || (forced && !written.sync())) {
    const std::string why = lastError();
    written.close();
    DeleteFileW(aside.c_str());
    return why;
  }
  written.close();
  if (!MoveFileExW(aside.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const std::string why = lastError();
    DeleteFileW(aside.c_str());
    return why;
  }
  return {};
}

#else

File::File(const std::string& path, Mode mode) {
  // Non-blocking, so that a FIFO in the file's place never waits for a
  // writer; the callers check that it is a regular file.
  const int flags = mode == Mode::Append ? O_WRONLY | O_APPEND | O_CREAT : O_RDONLY;
  do {
    fd_ = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0600);
  } while (fd_ < 0 && errno == EINTR);
}

void File::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool File::isOpen() const { return fd_ >= 0; }

bool File::isRegular() const {
  struct stat info {};
  return isOpen() && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
}

std::int64_t File::size() const {
  struct stat info {};
  if (!isOpen() || ::fstat(fd_, &info) != 0) return -1;
  return info.st_size;
}

bool File::readAt(std::int64_t offset, std::size_t count, std::string& bytes) const {
  bytes.assign(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const ssize_t read = ::pread(fd_, bytes.data() + done, count - done, off_t(offset) + off_t(done));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) return false;
    done += std::size_t(read);
  }
  return true;
}

bool File::writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd_, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(std::size_t(wrote));
  }
  return true;
}

bool File::truncate(std::int64_t size) {
  int result = 0;
  do {
    result = ::ftruncate(fd_, off_t(size));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool File::tryLock() { return isOpen() && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

bool File::sync() { return isOpen() && ::fsync(fd_) == 0; }

bool isRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string lastError() { return std::strerror(errno); }

namespace {

// The file a path stands for: the target of a symbolic link (followed
// link by link, relative ones from the link's folder, so that one whose
// target is missing still names where it goes), or the path itself.
std::string linkTarget(std::string path) {
  // As many links as the system itself follows.
  for (int links = 0; links < 40; ++links) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(std::size_t(PATH_MAX), '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || std::size_t(length) >= target.size()) return path;
    target.resize(std::size_t(length));
    const std::size_t slash = path.rfind('/');
    path = target.front() == '/' || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
  }
  return path;
}

// Removes what replacements of `path` killed part-way left beside it
// ("name.~PID-N"): files that no writer holds locked and that nothing has
// written to for a while (a writer locks its file just after making it).
void sweepAsides(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".~";
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;
  const std::time_t quiet = std::time(nullptr) - 10;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix)) continue;
    const std::string leftover = (slash == std::string::npos ? std::string() : folder) + std::string(name);
    const int fd = ::open(leftover.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_mtime < quiet &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(leftover.c_str());
    }
    ::close(fd);
  }
  ::closedir(listing);
}

}  // namespace

std::string replaceFile(const std::string& path, std::string_view bytes, bool forced) {
  // Through a symbolic link its target is replaced, and the link stays.
  const std::string target = linkTarget(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return "not a regular file";
  sweepAsides(target);
  const std::string aside = asideName(target);
  File written;
  written.fd_ = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (!written.isOpen()) return lastError();
  // Locked while it is written, so that no other writer's sweep takes it
  // for a leftover.
  (void)written.tryLock();
  // The new file keeps the old one's permissions.
  if (exists) (void)::fchmod(written.fd_, old.st_mode & 07777);
  if (!written.writeAll(bytes) || (forced && !written.sync())) {
    const std::string why = lastError();
    written.close();
    ::unlink(aside.c_str());
    return why;
  }
  if (::rename(aside.c_str(), target.c_str()) != 0) {
    const std::string why = lastError();
    written.close();
    ::unlink(aside.c_str());
    return why;
  }
  return {};
}

#endif

File::~File() { close(); }

bool File::appendWhole(std::string_view bytes) {
  if (!isOpen()) return false;
  const std::int64_t before = size();
  if (before < 0) return false;
  if (writeAll(bytes)) return true;
  // Cut off what part of it got there. Shrinking needs no room, so this
  // holds on a full disk too.
  (void)truncate(before);
  return false;
}

FileLock::FileLock(const std::string& path, int waitMilliseconds) : file_(path, File::Mode::Append) {
  if (!file_.isOpen()) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  // Tried every millisecond: holders keep it for one short write.
  while (!(held_ = file_.tryLock()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool FileLock::heldElsewhere(const std::string& path) {
  File file(path, File::Mode::Read);
  // Taken for a moment only: closing the file lets go of it.
  return file.isOpen() && !file.tryLock();
}

}  // namespace frontend
