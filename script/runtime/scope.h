// SPDX-License-Identifier: MIT
// Scope: one level of name bindings, owning every Value bound in it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/runtime/value.h"

namespace script {

class Scope {
 public:
  explicit Scope(std::unique_ptr<Scope> parent = nullptr) : parent_(std::move(parent)) {}
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  ~Scope();

  // The Value bound to the name here or in the nearest enclosing Scope that
  // binds it; the Scope keeps ownership. Null when no Scope binds it.
  Value* lookup(std::string_view name) {
    Slot* slot = findSlot(name);
    return slot != nullptr ? slot->get() : nullptr;
  }

  // Where a binding lives: the slot stays where it is, holding whatever the
  // name is bound to now, for as long as epoch() does not change. A caller
  // that looks the same name up again and again keeps the slot and skips
  // the search.
  using Slot = std::unique_ptr<Value>;
  Slot* findSlot(std::string_view name);
  // Changes whenever a binding is added to or removed from this Scope.
  std::uint64_t epoch() const { return epoch_; }

  // Binds the name in this Scope. A displaced Value is kept alive until
  // reclaimDisplaced(), because an evaluation in progress may still refer to
  // it (as in a.b = a = 5).
  void bind(const std::string& name, std::unique_ptr<Value> value);
  // The same for a name whose slot is known.
  void bind(Slot& slot, std::unique_ptr<Value> value);

  // Binds the name here and hands back the value it held (null when the
  // name was new) instead of keeping it; restore() puts it back (or, for
  // null, removes the name again). Used to take an input's changes back.
  std::unique_ptr<Value> rebind(const std::string& name, std::unique_ptr<Value> value);
  void restore(const std::string& name, std::unique_ptr<Value> previous) noexcept;

  // Every name bound in this Scope (not its parents), in byte order, with
  // its value; nothing is created.
  template <class Visit>
  void forEachBinding(Visit&& visit) const {
    for (const auto& [name, value] : bindings_) visit(std::string_view(name), *value);
  }
  std::size_t size() const { return bindings_.size(); }
  void define(const std::string& name, NativeFunction native);

  // Keeps a replaced member tree alive until reclaimDisplaced(), for the same
  // reason as bind does: o.a.b = o.a = 5 still holds a reference into it.
  void retire(Members&& members);

  // Releases everything displaced or retired since the last call. The line
  // loop calls it at the end of every statement.
  void reclaimDisplaced() { displaced_.clear(); }
  std::size_t displacedCount() const { return displaced_.size(); }

 private:
  std::unique_ptr<Scope> parent_;
  // Names count against the memory budget, like member names, and so does
  // the value each binding owns.
  using Binding = std::pair<const Name, std::unique_ptr<Value>>;
  static constexpr std::size_t bindingBytes = 72 + valueBytes;  // in the reference layout
  std::map<Name, std::unique_ptr<Value>, NameOrder, BudgetAllocator<Binding, sizeof(Value), bindingBytes>> bindings_;
  std::vector<std::unique_ptr<Value>> displaced_;
  std::uint64_t epoch_ = 0;
};

}  // namespace script
