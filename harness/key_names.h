// Key names of the scripts and the keys of the PC keyboard they stand for.
#pragma once

#include <cstdint>
#include <string_view>

struct KeyInfo {
  uint8_t scanCode;      // set-1 make code
  bool hasKeystroke;     // whether a press puts a keystroke in the buffer
  uint8_t character;     // its character code (0 for cursor and function keys)
};

// "Escape", "PageUp", "F1", "A", "7", ";" ... Returns false for an unknown name.
bool LookUpKeyName(std::string_view name, KeyInfo& key);
// The key that types `character` (32..126), with the character itself as
// the keystroke. Returns false for other codes.
bool LookUpCharacterKey(uint8_t character, KeyInfo& key);
