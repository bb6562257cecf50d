// SPDX-License-Identifier: MIT
#include "script/runtime/value.h"

#include <tuple>
#include <utility>

#include "script/runtime/errors.h"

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

// The members are copied first: if that fails, this value is not counted.
Value::Value(const Value& other)
    : members(other.members.empty() ? Members() : copyMembers(other.members)),
      kind(other.kind),
      number(other.number),
      native(other.native),
      text(other.text) {
  ++alive_;
}

Value& Value::operator=(const Value& other) {
  if (this == &other) return *this;
  // The copy is made before the old members go, because other may live
  // inside them (assigning a member's own member to it).
  Members copy = other.members.empty() ? Members() : copyMembers(other.members);
  copyScalars(*this, other);
  releaseMembers(std::exchange(members, std::move(copy)));
  return *this;
}

void Value::releaseTree() noexcept { releaseMembers(std::exchange(members, {})); }

void Value::notANumber() { throw ScriptError(messages::notANumber); }

Value& memberOf(Value& value, std::string_view name) {
  auto found = value.members.lower_bound(name);
  if (found == value.members.end() || found->first != name) {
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
