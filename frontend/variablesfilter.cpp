// SPDX-License-Identifier: MIT
#include "frontend/variablesfilter.h"

#include <algorithm>

#include "script/runtime/scope.h"
#include "script/runtime/value.h"
#include "script/scanner/encoding.h"

namespace frontend {
namespace {

// A Latin-1 letter in lower case; every other byte as it is.
char lowerLatin1(char c) {
  const auto byte = static_cast<unsigned char>(c);
  const bool upper = (byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7);
  return upper ? static_cast<char>(byte + 0x20) : c;
}

// The few letters beyond Latin-1 whose lower case is in it.
char32_t foldedIntoLatin1(char32_t code) {
  switch (code) {
    case U'\u0178': return U'\u00FF';  // Y with diaeresis
    case U'\u1E9E': return U'\u00DF';  // capital sharp s
    case U'\u212A': return U'k';       // Kelvin sign
    case U'\u212B': return U'\u00E5';  // Angstrom sign
    default: return code;
  }
}

}  // namespace

NameFilter::NameFilter(std::string_view utf8) : empty_(utf8.empty()) {
  while (!utf8.empty()) {
    const script::Utf8Sequence sequence = script::readUtf8(utf8);
    utf8.remove_prefix(sequence.length);
    const char32_t code = foldedIntoLatin1(sequence.code);
    if (!sequence.valid || code > 0xFF) {
      matchesNothing_ = true;
      return;
    }
    folded_ += lowerLatin1(static_cast<char>(code));
  }
}

bool NameFilter::matches(std::string_view name) const {
  if (empty_) return true;
  if (matchesNothing_) return false;
  return std::search(name.begin(), name.end(), folded_.begin(), folded_.end(),
                     [](char inName, char inFilter) { return lowerLatin1(inName) == inFilter; }) != name.end();
}

std::vector<FoundMember> foundMembers(const script::Value& value, const NameFilter& filter) {
  std::vector<FoundMember> found;
  if (filter.empty()) return found;
  struct Frame {
    const script::Value* value;
    script::Members::const_iterator next;
    // Where the member that leads here is in `found` (none for `value`).
    std::size_t leading;
  };
  constexpr std::size_t none = ~std::size_t{0};
  std::vector<Frame> frames{{&value, value.members.begin(), none}};
  std::size_t searched = 0;
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next == frame.value->members.end() || searched >= mostSearched) {
      // A member that leads to no match goes again: it was the last found.
      if (frame.leading != none && found.size() == frame.leading + 1) found.pop_back();
      frames.pop_back();
      continue;
    }
    const auto& [name, member] = *frame.next++;
    ++searched;
    const std::size_t depth = frames.size();
    if (filter.matches(name)) {
      found.push_back({depth, name, &member, true});
    } else if (!member.members.empty() && depth < deepestSearched) {
      found.push_back({depth, name, &member, false});
      frames.push_back({&member, member.members.begin(), found.size() - 1});
    }
  }
  return found;
}

std::vector<FoundMember> foundBindings(const script::Scope& globals, const NameFilter& filter) {
  std::vector<FoundMember> found;
  globals.forEachBinding([&](std::string_view name, const script::Value& value) {
    if (filter.matches(name)) {
      found.push_back({0, name, &value, true});
      return;
    }
    const std::vector<FoundMember> members = foundMembers(value, filter);
    if (members.empty()) return;
    found.push_back({0, name, &value, false});
    found.insert(found.end(), members.begin(), members.end());
  });
  return found;
}

}  // namespace frontend
