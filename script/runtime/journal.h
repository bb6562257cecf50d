// SPDX-License-Identifier: MIT
// The changes one input makes to a session, kept so that they can be taken
// back: what lets the engine show what an input would give without giving
// it. Only the few places an input touches are recorded, so a preview costs
// the same on a large session as on an empty one.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "script/runtime/value.h"

namespace script {

class Scope;

class Journal {
 public:
  Journal() = default;
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Each operation makes its change and records it; when it fails (memory
  // exhaustion), nothing has changed and nothing is recorded.

  // Binds the name in `scope`; the value it held stays in the journal.
  void bind(Scope& scope, const std::string& name, std::unique_ptr<Value> value);
  // The member of `owner` with this name, inserted as Undefined first when
  // it does not exist.
  Value& member(Value& owner, std::string_view name);
  // Overwrites `target`; what it was (its members moved, not copied) stays
  // in the journal.
  void assign(Value& target, Value value);

  // Takes every change back, newest first, so that each place is restored to
  // exactly what it was when the change was made.
  void undo() noexcept;

 private:
  void makeRoom();

  struct Bound {
    Scope* scope;
    std::string name;
    std::unique_ptr<Value> previous;
  };
  struct MemberCreated {
    Members* members;
    std::string name;
  };
  struct Assigned {
    Value* target;
    Value previous;
  };
  std::vector<std::variant<Bound, MemberCreated, Assigned>> changes_;
};

}  // namespace script
