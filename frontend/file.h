// SPDX-License-Identifier: MIT
// The files every front end keeps (histories, session logs, saved
// sessions), written so that nothing already on disk is lost: an append is
// whole or absent, a replaced file is the old one or the complete new one,
// and a lock is let go by the system when its holder ends, however it ends.
// Paths are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace frontend {

// An open file, closed when it goes.
class File {
 public:
  enum class Mode {
    Read,
    // Writes go to the end; the file is made when missing, readable by its
    // owner only (histories and logs are private).
    Append,
  };

  File() = default;
  File(const std::string& path, Mode mode);
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool isOpen() const;
  bool isRegular() const;
  // The size in bytes, or -1 when it cannot be had.
  std::int64_t size() const;
  // Reads up to `count` bytes from `offset`; false when that fails.
  bool readAt(std::int64_t offset, std::size_t count, std::string& bytes) const;
  // Appends `bytes` whole, or leaves the file as long as it was: a write
  // that fails part-way (a full disk) is cut off again, so no torn line is
  // left for the next write to be glued to.
  bool appendWhole(std::string_view bytes);
  // Tries once to take an exclusive lock on the file, held until the file
  // is closed or its process ends.
  bool tryLock();
  // Forces what was written onto the disk.
  bool sync();

 private:
  friend std::string replaceFile(const std::string& path, std::string_view bytes, bool forced);

  bool writeAll(std::string_view bytes);
  bool truncate(std::int64_t size);
  void close();

#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// Whether `path` names a regular file, following links and without opening
// it: opening a FIFO would wait for a writer.
bool isRegularFile(const std::string& path);

// Puts `bytes` in place of the file at `path` (or makes it): written aside
// in the same folder, forced onto the disk and renamed over the old one, so
// that a failure at any step leaves the old file as it was. Only a regular
// file is replaced; through a symbolic link, its target is (on POSIX
// systems), and the link stays. What earlier replacements killed part-way
// left beside the file goes. Returns why it failed, or nothing. Unless
// `forced`, the new file is not forced onto the disk first (for a note
// whose loss in a power cut costs nothing but time).
std::string replaceFile(const std::string& path, std::string_view bytes, bool forced = true);

// The system's text for the last failure of a file operation.
std::string lastError();

// A lock on a file of its own (`path` is made when missing) that the
// system lets go of when the holder ends, so a lock left by a killed
// process never looks held, whatever process id the next one gets.
class FileLock {
 public:
  // Tries to take the lock, waiting for a holder up to `waitMilliseconds`;
  // a lock file that cannot be made fails at once.
  explicit FileLock(const std::string& path, int waitMilliseconds = 0);
  bool held() const { return held_; }

  // Whether some holder has the lock on `path` now, asked without making
  // the file: a missing lock file is held by no one.
  static bool heldElsewhere(const std::string& path);

 private:
  File file_;
  bool held_ = false;
};

}  // namespace frontend
