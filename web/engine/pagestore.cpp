// SPDX-License-Identifier: MIT
#include "web/engine/pagestore.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>

// Texts cross as UTF-8: into JavaScript with their lengths, back in memory
// the module allocates and this side frees (null for none).
// clang-format off
EM_JS(char*, page_store_call, (const char* what, const char* id, int idLength, const char* text, int textLength), {
  const store = Module.logStore;
  const name = UTF8ToString(what);
  const key = UTF8ToString(id, idLength);
  const value = text ? UTF8ToString(text, textLength) : "";
  let answer;
  try {
    // The method is looked up by name, so each name passed to call() below must exist on
    // Module.logStore. It has to answer at once: a promise would be turned into text like any
    // other object.
    answer = store[name](key, value);
  } catch (error) {
    // An exception must not travel up through the C++ callers, so it becomes the same "none" as a
    // missing answer.
    answer = null;
  }
  if (answer === null || answer === undefined) return 0;
  if (answer === true) answer = "1";
  if (answer === false) return 0;
  return allocateUTF8(String(answer));
});
// clang-format on

namespace web {
namespace {

// Makes one request of the page. No value stands for null, undefined, false or an exception; true
// arrives as "1". An empty text is still a value, so reading an empty log differs from finding
// none.
std::optional<std::string> call(const char* what, std::string_view id = {}, std::string_view text = {}) {
  // The answer was allocated on the module's heap, hence std::free as the deleter; the text is
  // copied out before it runs.
  const std::unique_ptr<char, decltype(&std::free)> answer(
      page_store_call(what, id.data(), int(id.size()), text.data(), int(text.size())), &std::free);
  if (answer == nullptr) return std::nullopt;
  return std::string(answer.get());
}

// A lock the page took for this side; let go of when this goes.
class PageLock : public frontend::LogStore::Lock {
 public:
  explicit PageLock(std::string id) : id_(std::move(id)) {}
  // Constructing the object takes no lock, but destroying it releases one, so it may only be made
  // once the page has granted the lock.
  ~PageLock() override { call("unlock", id_); }

 private:
  std::string id_;
};

// The listing: one log a line, "id size modified".
std::vector<frontend::LogStore::Listed> listed(std::string_view text) {
  std::vector<frontend::LogStore::Listed> logs;
  while (!text.empty()) {
    // The last line may lack its line feed: substr() then takes the rest and remove_prefix()
    // empties the text, which ends the loop.
    const std::size_t feed = text.find('\n');
    const std::string_view line = text.substr(0, feed);
    text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
    const std::size_t first = line.find(' ');
    // "a1 120 1700" gives id "a1", size 120 and modified 1700. Without any space, `first` + 1
    // wraps to 0, the search fails again and the line is skipped below.
    const std::size_t second = line.find(' ', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) continue;
    frontend::LogStore::Listed log;
    log.id = std::string(line.substr(0, first));
    // Copied into a string because atoll needs a terminating null, which a view does not have.
    // Text that is no number reads as 0.
    log.size = std::atoll(std::string(line.substr(first + 1, second - first - 1)).c_str());
    log.modified = std::atoll(std::string(line.substr(second + 1)).c_str());
    logs.push_back(std::move(log));
  }
  return logs;
}

}  // namespace

std::vector<frontend::LogStore::Listed> PageStore::list() { return listed(call("list").value_or(std::string())); }
std::string PageStore::newId() { return call("newId").value_or(std::string()); }
std::optional<std::string> PageStore::read(const std::string& id) { return call("read", id); }
bool PageStore::exists(const std::string& id) { return call("exists", id).has_value(); }
bool PageStore::append(const std::string& id, std::string_view text) { return call("append", id, text).has_value(); }
bool PageStore::replace(const std::string& id, std::string_view text) { return call("replace", id, text).has_value(); }
void PageStore::remove(const std::string& id) { call("remove", id); }
std::optional<std::string> PageStore::note(const std::string& id) { return call("note", id); }
bool PageStore::writeNote(const std::string& id, std::string_view text) {
  return call("writeNote", id, text).has_value();
}
void PageStore::removeNote(const std::string& id) { call("removeNote", id); }
std::unique_ptr<frontend::LogStore::Lock> PageStore::lock(const std::string& id) {
  // Asked for before a PageLock exists: when refused, null is returned and nothing is unlocked
  // that another holder may own.
  if (!call("lock", id)) return nullptr;
  return std::make_unique<PageLock>(id);
}
bool PageStore::held(const std::string& id) { return call("held", id).has_value(); }

}  // namespace web
