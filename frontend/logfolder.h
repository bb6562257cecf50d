// SPDX-License-Identifier: MIT
// The desktop's store of session logs: a file a log in one folder, each
// with its lock file (".lock", held by the system's file lock, so a lock
// left by a killed program never looks held) and its note (".continuing").
// Ids are the logs' file names.
#pragma once

#include <functional>
#include <string>

#include "frontend/sessionkeeper.h"

namespace frontend {

class LogFolder : public LogStore {
 public:
  // The logs in `folder` (UTF-8), made when missing; new logs are named
  // by `newName`, which ends them in ".calc" (with a count before it when
  // that name is taken: two sessions may start in the same moment).
  LogFolder(std::string folder, std::function<std::string()> newName);

  std::string path(const std::string& id) const { return folder_ + '/' + id; }

  std::vector<Listed> list() override;
  std::string newId() override;
  std::optional<std::string> read(const std::string& id) override;
  bool exists(const std::string& id) override;
  bool append(const std::string& id, std::string_view text) override;
  bool replace(const std::string& id, std::string_view text) override;
  void remove(const std::string& id) override;
  std::optional<std::string> note(const std::string& id) override;
  bool writeNote(const std::string& id, std::string_view text) override;
  void removeNote(const std::string& id) override;
  std::unique_ptr<Lock> lock(const std::string& id) override;
  bool held(const std::string& id) override;

 private:
  std::string folder_;
  std::function<std::string()> newName_;
};

}  // namespace frontend
