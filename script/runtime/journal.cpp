// SPDX-License-Identifier: MIT
#include "script/runtime/journal.h"

#include "script/runtime/scope.h"

#include <algorithm>

namespace script {

// Every record is made and room for it reserved before the change itself,
// so that recording can no longer fail once the session has changed.

// Room for one more record, grown geometrically: a line that makes many
// changes (a long member chain) must not copy the journal at each one.
void Journal::makeRoom() {
  if (changes_.size() < changes_.capacity()) return;
  changes_.reserve(std::max<std::size_t>(16, 2 * changes_.capacity()));
}

void Journal::bind(Scope& scope, const std::string& name, std::unique_ptr<Value> value) {
  Bound record{&scope, name, nullptr};
  makeRoom();
  record.previous = scope.rebind(name, std::move(value));
  changes_.emplace_back(std::move(record));
}

Value& Journal::member(Value& owner, std::string_view name) {
  auto found = owner.members.find(name);
  if (found != owner.members.end()) return found->second;
  MemberCreated record{&owner.members, std::string(name)};
  makeRoom();
  Value& created = memberOf(owner, name);
  changes_.emplace_back(std::move(record));
  return created;
}

void Journal::assign(Value& target, Value value) {
  makeRoom();
  Assigned record{&target, std::move(target)};
  target = std::move(value);
  changes_.emplace_back(std::move(record));
}

void Journal::undo() noexcept {
  while (!changes_.empty()) {
    auto& change = changes_.back();
    if (auto* bound = std::get_if<Bound>(&change)) {
      bound->scope->restore(bound->name, std::move(bound->previous));
    } else if (auto* created = std::get_if<MemberCreated>(&change)) {
      auto found = created->members->find(std::string_view(created->name));
      if (found != created->members->end()) created->members->erase(found);
    } else {
      auto& assigned = std::get<Assigned>(change);
      *assigned.target = std::move(assigned.previous);
    }
    changes_.pop_back();
  }
}

}  // namespace script
