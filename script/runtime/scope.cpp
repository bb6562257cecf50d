// SPDX-License-Identifier: MIT
#include "script/runtime/scope.h"

namespace script {

// Stores name bindings, searches outwards through enclosing scopes, and delays the release of
// replaced values. Both bind() forms and retire() move what they replace into displaced_, where
// references held by a running evaluation stay usable. rebind() and restore() work as a pair that
// hands the old value to the caller instead. epoch_ moves only when a name is added or removed,
// which tells holders of a Slot when to search again.
Scope::~Scope() {
  bindings_.clear();
  displaced_.clear();
  // Enclosing scopes go after this one's bindings, innermost first, by a
  // loop rather than by nested destructors.
  while (parent_) parent_ = std::move(parent_->parent_);
}

Scope::Slot* Scope::findSlot(std::string_view name) {
  for (Scope* scope = this; scope != nullptr; scope = scope->parent_.get()) {
    if (auto found = scope->bindings_.find(name); found != scope->bindings_.end()) {
      return &found->second;
    }
  }
  return nullptr;
}

void Scope::bind(const std::string& name, std::unique_ptr<Value> value) {
  // Room first: once the binding has changed, keeping the displaced value
  // must not fail.
  displaced_.reserve(displaced_.size() + 1);
  if (std::unique_ptr<Value> previous = rebind(name, std::move(value))) displaced_.push_back(std::move(previous));
}

void Scope::bind(Slot& slot, std::unique_ptr<Value> value) {
  // Reserved before the exchange, so a failed allocation leaves the slot with its old value.
  displaced_.reserve(displaced_.size() + 1);
  if (std::unique_ptr<Value> previous = std::exchange(slot, std::move(value))) displaced_.push_back(std::move(previous));
}

std::unique_ptr<Value> Scope::rebind(const std::string& name, std::unique_ptr<Value> value) {
  // An existing name keeps its map node, so rebinding it leaves slots valid and the epoch
  // unchanged; only a new name counts.
  auto [slot, inserted] = bindings_.try_emplace(Name(name));
  if (inserted) ++epoch_;
  std::unique_ptr<Value> previous = inserted ? nullptr : std::move(slot->second);
  slot->second = std::move(value);
  return previous;
}

void Scope::restore(const std::string& name, std::unique_ptr<Value> previous) noexcept {
  auto found = bindings_.find(std::string_view(name));
  if (found == bindings_.end()) return;
  // Null means rebind() had added the name, so undoing it removes the entry rather than leaving an
  // empty slot.
  if (previous) {
    found->second = std::move(previous);
  } else {
    bindings_.erase(found);
    ++epoch_;
  }
}

void Scope::define(const std::string& name, NativeFunction native) {
  bind(name, std::make_unique<Value>(Value::makeFunction(native)));
}

void Scope::retire(Members&& members) {
  if (members.empty()) return;
  // displaced_ holds Values, so the bare tree is hung on an otherwise empty one.
  auto holder = std::make_unique<Value>();
  holder->members = std::move(members);
  displaced_.push_back(std::move(holder));
}

}  // namespace script
