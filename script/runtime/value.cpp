// SPDX-License-Identifier: MIT
#include "script/runtime/value.h"

#include <array>
#include <new>
#include <tuple>
#include <utility>

#include "script/runtime/errors.h"
#include "script/scanner/chars.h"

namespace script {
namespace {

// Copies the scalar part: kind, the number/native slot and the text.
void copyScalars(Value& to, const Value& from) {
  to.kind = from.kind;
  to.number = from.number;
  to.native = from.native;
  to.text = from.text;
}
}  // namespace

Value& Value::operator=(const Value& other) {
  if (this == &other) return *this;
  // The copy is made before the old members go, because other may live
  // inside them (assigning a member's own member to it).
  Members copy = other.members.empty() ? Members() : copyMembers(other.members);
  copyScalars(*this, other);
  releaseMembers(std::exchange(members, std::move(copy)));
  return *this;
}

#if defined(__SANITIZE_ADDRESS__)
#define BRANTEL_KEEP_VALUE_STORAGE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRANTEL_KEEP_VALUE_STORAGE 0
#endif
#endif
#ifndef BRANTEL_KEEP_VALUE_STORAGE
#define BRANTEL_KEEP_VALUE_STORAGE 1
#endif

namespace {

// Storage of released Values kept for the next ones. Plain data, so that it
// stays usable until the thread ends, also after the closer below has run.
struct KeptStorage {
  std::array<void*, 16> blocks;
  std::size_t count;
  bool closed;
};
thread_local KeptStorage kept{};

// Gives the kept storage back when the thread ends; Values released after
// that go straight back to the heap.
struct KeptStorageCloser {
  KeptStorageCloser() = default;
  KeptStorageCloser(const KeptStorageCloser&) = delete;
  KeptStorageCloser& operator=(const KeptStorageCloser&) = delete;
  ~KeptStorageCloser() {
    while (kept.count > 0) ::operator delete(kept.blocks[--kept.count]);
    kept.closed = true;
  }
};
thread_local KeptStorageCloser closer;

}  // namespace

void* Value::operator new(std::size_t size) {
  if (BRANTEL_KEEP_VALUE_STORAGE && size == sizeof(Value) && kept.count > 0) return kept.blocks[--kept.count];
  return ::operator new(size);
}

void Value::operator delete(void* pointer, std::size_t size) noexcept {
  if (BRANTEL_KEEP_VALUE_STORAGE && size == sizeof(Value) && !kept.closed && kept.count < kept.blocks.size()) {
    // Registers the closer for this thread on first use.
    static_cast<void>(&closer);
    kept.blocks[kept.count++] = pointer;
    return;
  }
  ::operator delete(pointer);
}

void Value::releaseTree() noexcept { releaseMembers(std::exchange(members, {})); }

void Value::notANumber() { throw ScriptError(messages::notANumber); }

Value& memberOf(Value& value, std::string_view name) {
  auto found = value.members.lower_bound(name);
  if (found == value.members.end() || !sameText(found->first, name)) {
    found = value.members.emplace_hint(found, std::piecewise_construct, std::forward_as_tuple(name),
                                       std::forward_as_tuple());
  }
  return found->second;
}

void releaseMembers(Members&& members) noexcept {
  if (members.empty()) return;
  // Each map taken from the work list first hands its children's own maps
  // to the list, so that destroying it touches one level only.
  std::vector<Members> pending;
  pending.push_back(std::exchange(members, {}));
  while (!pending.empty()) {
    Members level = std::move(pending.back());
    pending.pop_back();
    for (auto& [name, child] : level) {
      if (!child.members.empty()) pending.push_back(std::exchange(child.members, {}));
    }
  }
}

Members copyMembers(const Members& source) {
  Members result;
  struct Job {
    Members* to;
    const Members* from;
  };
  std::vector<Job> pending{{&result, &source}};
  while (!pending.empty()) {
    const Job job = pending.back();
    pending.pop_back();
    for (const auto& [name, child] : *job.from) {
      // Nodes arrive in order, so each insertion goes at the end in constant time.
      auto node = job.to->emplace_hint(job.to->end(), std::piecewise_construct,
                                       std::forward_as_tuple(name), std::forward_as_tuple());
      copyScalars(node->second, child);
      if (!child.members.empty()) pending.push_back({&node->second.members, &child.members});
    }
  }
  return result;
}

}  // namespace script
