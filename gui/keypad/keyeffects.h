// SPDX-License-Identifier: MIT
// What each keypad button does to the input line, in one table beside the
// keypad: text inserted at the cursor (over the selection), then the
// cursor moved back by `cursorBack` characters; or a backspace, or
// clearing the line.
#pragma once

#include <array>
#include <cstddef>

#include "gui/keypad/keypad.h"

struct KeyEffect {
  enum Kind { Insert, Backspace, Clear } kind;
  const char* text;
  int cursorBack;
};

// Indexed by Keypad::Button.
inline constexpr std::array<KeyEffect, 24> keyEffects{{
    {KeyEffect::Insert, "0", 0},
    {KeyEffect::Insert, "1", 0},
    {KeyEffect::Insert, "2", 0},
    {KeyEffect::Insert, "3", 0},
    {KeyEffect::Insert, "4", 0},
    {KeyEffect::Insert, "5", 0},
    {KeyEffect::Insert, "6", 0},
    {KeyEffect::Insert, "7", 0},
    {KeyEffect::Insert, "8", 0},
    {KeyEffect::Insert, "9", 0},
    {KeyEffect::Insert, "+", 0},
    {KeyEffect::Insert, "-", 0},
    {KeyEffect::Insert, "*", 0},
    {KeyEffect::Insert, "/", 0},
    {KeyEffect::Insert, "sqrt()", 1},
    {KeyEffect::Insert, "^", 0},
    {KeyEffect::Insert, ".", 0},
    {KeyEffect::Insert, "=", 0},
    {KeyEffect::Insert, "()", 1},
    {KeyEffect::Insert, ")", 0},
    {KeyEffect::Backspace, nullptr, 0},
    {KeyEffect::Clear, nullptr, 0},
    {KeyEffect::Insert, "pi", 0},
    {KeyEffect::Insert, "e", 0},
}};

// The button's effect; nothing for a value outside the enumeration.
inline const KeyEffect* keyEffectOf(Keypad::Button button) {
  const auto index = static_cast<std::size_t>(button);
  return index < keyEffects.size() ? &keyEffects[index] : nullptr;
}
