// SPDX-License-Identifier: MIT
// The page's store of session logs, for the shared SessionKeeper: each
// call goes to the page's JavaScript (Module.logStore, see
// web/page/js/sessionlog.js), which keeps the logs in the browser's
// storage and answers for the browser's locks.
#pragma once

#include "frontend/sessionkeeper.h"

namespace web {

class PageStore : public frontend::LogStore {
 public:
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
};

}  // namespace web
