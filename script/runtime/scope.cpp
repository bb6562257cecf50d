// SPDX-License-Identifier: MIT
#include "script/runtime/scope.h"

namespace script {

Scope::~Scope() {
  bindings_.clear();
  displaced_.clear();
  // Enclosing scopes go after this one's bindings, innermost first, by a
  // loop rather than by nested destructors.
  while (parent_) parent_ = std::move(parent_->parent_);
}

Value* Scope::lookup(std::string_view name) {
  for (Scope* scope = this; scope != nullptr; scope = scope->parent_.get()) {
    if (auto found = scope->bindings_.find(name); found != scope->bindings_.end()) {
      return found->second.get();
    }
  }
  return nullptr;
}

void Scope::bind(const std::string& name, std::unique_ptr<Value> value) {
  auto [slot, inserted] = bindings_.try_emplace(Name(name));
  if (!inserted) displaced_.push_back(std::move(slot->second));
  slot->second = std::move(value);
}

void Scope::define(const std::string& name, NativeFunction native) {
  bind(name, std::make_unique<Value>(Value::makeFunction(native)));
}

void Scope::retire(Members&& members) {
  if (members.empty()) return;
  auto holder = std::make_unique<Value>();
  holder->members = std::move(members);
  displaced_.push_back(std::move(holder));
}

}  // namespace script
