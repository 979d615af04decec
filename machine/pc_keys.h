// The keys of the PC keyboard, one table for the key scripts and every
// host: each key's set-1 make code, what a press of it types, and the key
// in its place on a host's keyboard (SDL's scancode, the DOM's code).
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
  const char* name;     // its name in key scripts, or nullptr
  uint8_t scanCode;     // set-1 make code
  bool grey;            // sends 0xE0 first; the port then shows the same byte as its twin
  PcKeyKind kind;
  uint8_t character;    // of a Fixed key
  char plain;           // of a Text key that the scripts can type: without Shift
  char shifted;         // and with Shift
  uint16_t usbUsage;    // the key's USB HID usage, which is SDL's scancode
  const char* domCode;  // KeyboardEvent.code in a browser; nullptr for keys the page leaves to it
};

extern const PcKey kPcKeys[];
extern const size_t kPcKeyCount;

// The key with this make code and prefix, or nullptr.
const PcKey* FindPcKey(uint8_t scanCode, bool grey);
// The key at this USB HID usage (SDL scancode), or nullptr.
const PcKey* FindPcKeyByUsbUsage(unsigned usage);
// The key with this DOM code ("KeyY", "ArrowUp"), or nullptr.
const PcKey* FindPcKeyByDomCode(const char* code);

// A press of `key` (auto-repeats too): its make code goes to the port with
// the keystroke it gives. A modifier gives none; a text key the character
// it types, `typed` (0: none, as with Ctrl or Alt held, or not yet known
// where the host delivers it with its text input); a fixed key its own
// character; every other key character code 0. A keypad key types with
// `keypadTypes` (Num Lock on) and is a cursor key without. Returns the kind
// the press had, the keypad's settled.
PcKeyKind PressPcKey(const PcKey& key, bool keypadTypes, uint8_t typed);
