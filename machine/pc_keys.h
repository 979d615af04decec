// The keys of the PC keyboard, one table for the key scripts and the
// windowed host: each key's set-1 make code and what a press of it types.
#pragma once

#include <cstddef>
#include <cstdint>

enum class PcKeyKind : uint8_t {
  Shift,     // modifiers and lock keys: no keystroke
  Text,      // types a character (in the window it comes with the text input)
  Keypad,    // text with Num Lock on, else a cursor key
  Fixed,     // a keystroke with a fixed character code
  Extended,  // a keystroke with character code 0
};

struct PcKey {
  const char* name;   // its name in key scripts, or nullptr
  uint8_t scanCode;   // set-1 make code
  bool grey;          // sends 0xE0 first; the port then shows the same byte as its twin
  PcKeyKind kind;
  uint8_t character;  // of a Fixed key
  char plain;         // of a Text key that the scripts can type: without Shift
  char shifted;       // and with Shift
};

extern const PcKey kPcKeys[];
extern const size_t kPcKeyCount;

// The key with this make code and prefix, or nullptr.
const PcKey* FindPcKey(uint8_t scanCode, bool grey);
