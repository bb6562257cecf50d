// SPDX-License-Identifier: MIT
// What the Variables panel's filter finds: the names that contain its
// text, case aside, among the global bindings and among members at any
// depth. The engine's names are Latin-1; the filter is typed as Unicode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace script {
class Scope;
struct Value;
}  // namespace script

namespace frontend {

class NameFilter {
 public:
  // The filter's text as typed, in UTF-8. A text with a letter that no
  // Latin-1 name can hold matches nothing.
  explicit NameFilter(std::string_view utf8);

  bool empty() const { return empty_; }
  // Whether the engine's `name` contains the filter's text, case aside;
  // an empty filter matches every name.
  bool matches(std::string_view name) const;

 private:
  std::string folded_;  // Latin-1, lower case
  bool empty_ = true;
  bool matchesNothing_ = false;
};

// A binding or member the filter shows, in depth-first order: `depth` is
// 0 for a global binding, 1 for its own members. One that `matches` is
// shown as any is (it opens into all its members); one that does not leads
// to the matches that follow it, deeper.
struct FoundMember {
  std::size_t depth;
  std::string_view name;
  const script::Value* value;
  bool matches;
};

// At most this many members are looked at under one value, so that a huge
// tree cannot stall typing in the filter; and none deeper than this, as a
// tree shown open deeper could not be drawn.
inline constexpr std::size_t mostSearched = 100'000;
inline constexpr std::size_t deepestSearched = 100;

// The members under `value` that match, with the members that lead to
// them; what leads to no match is left out. Depth first without recursion,
// however deep the members go. Names and values are the session's own:
// good until it changes.
std::vector<FoundMember> foundMembers(const script::Value& value, const NameFilter& filter);

// The global bindings the filter shows, in the byte order of their names:
// each that matches (with an empty filter, every one), and each that leads
// to members that match, followed by its `foundMembers`.
std::vector<FoundMember> foundBindings(const script::Scope& globals, const NameFilter& filter);

}  // namespace frontend
