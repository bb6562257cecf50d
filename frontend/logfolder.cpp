// SPDX-License-Identifier: MIT
#include "frontend/logfolder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "frontend/file.h"
#include "frontend/sessionfile.h"

namespace frontend {
namespace {

// A UTF-8 path as the file system library takes it.
std::filesystem::path fsPath(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

// Both names are the whole log name with an ending added: "a.calc" gets "a.calc.lock" and
// "a.calc.continuing". Neither ends in the log extension, so list() passes them over.
std::string lockOf(const std::string& path) { return path + ".lock"; }
std::string noteOf(const std::string& path) { return path + ".continuing"; }

// Reads a file whole, or gives nothing when it is not a regular file, its size is negative or the
// read fails. The sign is tested before the cast, which would turn -1 into a huge count.
std::optional<std::string> contents(const std::string& path) {
  const File file(path, File::Mode::Read);
  if (!file.isRegular()) return std::nullopt;
  const std::int64_t size = file.size();
  std::string text;
  if (size < 0 || !file.readAt(0, std::size_t(size), text)) return std::nullopt;
  return text;
}

// Ties the file lock to the object that lock() hands out: the FileLock is a member, so it lives
// exactly as long.
class HeldLock : public LogStore::Lock {
 public:
  explicit HeldLock(const std::string& path) : lock_(path) {}
  bool held() const { return lock_.held(); }

 private:
  FileLock lock_;
};

}  // namespace

LogFolder::LogFolder(std::string folder, std::function<std::string()> newName)
    : folder_(std::move(folder)), newName_(std::move(newName)) {
  // A folder that cannot be made is not reported here; list() then finds no logs in it.
  std::error_code ignored;
  std::filesystem::create_directories(fsPath(folder_), ignored);
}

std::vector<LogStore::Listed> LogFolder::list() {
  std::vector<Listed> logs;
  std::error_code error;
  const std::string extension = std::string(".") + sessionfile::extension;
  for (const auto& entry : std::filesystem::directory_iterator(fsPath(folder_), error)) {
    const std::u8string name = entry.path().filename().u8string();
    std::string id(name.begin(), name.end());
    std::error_code failed;
    if (!id.ends_with(extension) || !entry.is_regular_file(failed)) continue;
    const auto modified = entry.last_write_time(failed);
    const auto size = entry.file_size(failed);
    if (failed) continue;
    logs.push_back({std::move(id), std::int64_t(modified.time_since_epoch().count()), std::int64_t(size)});
  }
  // Newest first; logs with equal times go by id, descending, so the order does not depend on how
  // the folder is walked.
  std::sort(logs.begin(), logs.end(), [](const Listed& a, const Listed& b) {
    return a.modified != b.modified ? a.modified > b.modified : a.id > b.id;
  });
  return logs;
}

std::string LogFolder::newId() {
  const std::string name = newName_();
  const std::string extension = std::string(".") + sessionfile::extension;
  const std::string stem = name.ends_with(extension) ? name.substr(0, name.size() - extension.size()) : name;
  std::string id = name;
  std::error_code ignored;
  // Counts up from 2 until neither a log nor a lock file has the name: with "a.calc" and
  // "a-2.calc" taken, the result is "a-3.calc". Nothing is created here, so the name counts as
  // taken only once its log or lock file exists.
  for (int count = 2; std::filesystem::exists(fsPath(path(id)), ignored) ||
                      std::filesystem::exists(fsPath(lockOf(path(id))), ignored);
       ++count) {
    id = stem + '-' + std::to_string(count) + extension;
  }
  return id;
}

std::optional<std::string> LogFolder::read(const std::string& id) { return contents(path(id)); }

bool LogFolder::exists(const std::string& id) { return isRegularFile(path(id)); }

bool LogFolder::append(const std::string& id, std::string_view text) {
  File file(path(id), File::Mode::Append);
  return file.isRegular() && file.appendWhole(text);
}

bool LogFolder::replace(const std::string& id, std::string_view text) { return replaceFile(path(id), text).empty(); }

void LogFolder::remove(const std::string& id) {
  std::error_code ignored;
  // The lock file goes last: while it exists newId() counts the name as taken, so the name is not
  // given out before removal of the old note has been tried. A missing file is no error.
  for (const std::string& file : {path(id), noteOf(path(id)), lockOf(path(id))}) {
    std::filesystem::remove(fsPath(file), ignored);
  }
}

std::optional<std::string> LogFolder::note(const std::string& id) { return contents(noteOf(path(id))); }

// A note lost in a power cut leaves a copied part offered twice, no input
// lost: it is not forced onto the disk, which would hold up every Continue.
bool LogFolder::writeNote(const std::string& id, std::string_view text) {
  return replaceFile(noteOf(path(id)), text, false).empty();
}

void LogFolder::removeNote(const std::string& id) {
  std::error_code ignored;
  std::filesystem::remove(fsPath(noteOf(path(id))), ignored);
}

std::unique_ptr<LogStore::Lock> LogFolder::lock(const std::string& id) {
  auto lock = std::make_unique<HeldLock>(lockOf(path(id)));
  // Null means the lock was not gained; a caller never receives a Lock that does not hold.
  if (!lock->held()) return nullptr;
  return lock;
}

bool LogFolder::held(const std::string& id) { return FileLock::heldElsewhere(lockOf(path(id))); }

}  // namespace frontend
