/*
 * Holds one row per PC key and looks keys up in the three ways a key arrives: by set-1 make code
 * with its 0xE0 prefix flag, by USB HID usage from SDL, and by DOM code from a browser. Each
 * lookup scans the whole table and returns the first row that matches, so row order decides any
 * tie. PressPcKey then turns a found row into one KeyMake call, choosing the keystroke from the
 * row's kind, the Num Lock state and the character the host typed. The table and its count are
 * const.
 */
#include "machine/pc_keys.h"

#include <cstring>

#include "machine/machine_state.h"
#include "machine/scan_codes.h"

// In make-code order, the grey keys last, so that a character typed by
// two keys comes from the main block. Each row ends with the key's place on
// the hosts' keyboards (the comment names it as SDL does).
const PcKey kPcKeys[] = {
    {"Escape", kScanEscape, false, PcKeyKind::Fixed, 27, 0, 0, 41, "Escape"},  // ESCAPE
    {nullptr, 0x02, false, PcKeyKind::Text, 0, '1', '!', 30, "Digit1"},  // 1
    {nullptr, 0x03, false, PcKeyKind::Text, 0, '2', '@', 31, "Digit2"},  // 2
    {nullptr, 0x04, false, PcKeyKind::Text, 0, '3', '#', 32, "Digit3"},  // 3
    {nullptr, 0x05, false, PcKeyKind::Text, 0, '4', '$', 33, "Digit4"},  // 4
    {nullptr, 0x06, false, PcKeyKind::Text, 0, '5', '%', 34, "Digit5"},  // 5
    {nullptr, 0x07, false, PcKeyKind::Text, 0, '6', '^', 35, "Digit6"},  // 6
    {nullptr, 0x08, false, PcKeyKind::Text, 0, '7', '&', 36, "Digit7"},  // 7
    {nullptr, 0x09, false, PcKeyKind::Text, 0, '8', '*', 37, "Digit8"},  // 8
    {nullptr, 0x0A, false, PcKeyKind::Text, 0, '9', '(', 38, "Digit9"},  // 9
    {nullptr, 0x0B, false, PcKeyKind::Text, 0, '0', ')', 39, "Digit0"},  // 0
    {nullptr, 0x0C, false, PcKeyKind::Text, 0, '-', '_', 45, "Minus"},  // MINUS
    {nullptr, 0x0D, false, PcKeyKind::Text, 0, '=', '+', 46, "Equal"},  // EQUALS
    {"Backspace", 0x0E, false, PcKeyKind::Fixed, 8, 0, 0, 42, "Backspace"},  // BACKSPACE
    {"Tab", 0x0F, false, PcKeyKind::Fixed, 9, 0, 0, 43, "Tab"},  // TAB
    {nullptr, 0x10, false, PcKeyKind::Text, 0, 'q', 'Q', 20, "KeyQ"},  // Q
    {nullptr, 0x11, false, PcKeyKind::Text, 0, 'w', 'W', 26, "KeyW"},  // W
    {nullptr, 0x12, false, PcKeyKind::Text, 0, 'e', 'E', 8, "KeyE"},  // E
    {nullptr, 0x13, false, PcKeyKind::Text, 0, 'r', 'R', 21, "KeyR"},  // R
    {nullptr, 0x14, false, PcKeyKind::Text, 0, 't', 'T', 23, "KeyT"},  // T
    {nullptr, kScanY, false, PcKeyKind::Text, 0, 'y', 'Y', 28, "KeyY"},  // Y
    {nullptr, 0x16, false, PcKeyKind::Text, 0, 'u', 'U', 24, "KeyU"},  // U
    {nullptr, 0x17, false, PcKeyKind::Text, 0, 'i', 'I', 12, "KeyI"},  // I
    {nullptr, 0x18, false, PcKeyKind::Text, 0, 'o', 'O', 18, "KeyO"},  // O
    {nullptr, 0x19, false, PcKeyKind::Text, 0, 'p', 'P', 19, "KeyP"},  // P
    {nullptr, 0x1A, false, PcKeyKind::Text, 0, '[', '{', 47, "BracketLeft"},  // LEFTBRACKET
    {nullptr, 0x1B, false, PcKeyKind::Text, 0, ']', '}', 48, "BracketRight"},  // RIGHTBRACKET
    {"Enter", kScanEnter, false, PcKeyKind::Fixed, 13, 0, 0, 40, "Enter"},  // RETURN
    {nullptr, 0x1D, false, PcKeyKind::Shift, 0, 0, 0, 224, "ControlLeft"},  // LCTRL
    {nullptr, kScanA, false, PcKeyKind::Text, 0, 'a', 'A', 4, "KeyA"},  // A
    {nullptr, 0x1F, false, PcKeyKind::Text, 0, 's', 'S', 22, "KeyS"},  // S
    {nullptr, 0x20, false, PcKeyKind::Text, 0, 'd', 'D', 7, "KeyD"},  // D
    {nullptr, 0x21, false, PcKeyKind::Text, 0, 'f', 'F', 9, "KeyF"},  // F
    {nullptr, 0x22, false, PcKeyKind::Text, 0, 'g', 'G', 10, "KeyG"},  // G
    {nullptr, 0x23, false, PcKeyKind::Text, 0, 'h', 'H', 11, "KeyH"},  // H
    {nullptr, 0x24, false, PcKeyKind::Text, 0, 'j', 'J', 13, "KeyJ"},  // J
    {nullptr, 0x25, false, PcKeyKind::Text, 0, 'k', 'K', 14, "KeyK"},  // K
    {nullptr, 0x26, false, PcKeyKind::Text, 0, 'l', 'L', 15, "KeyL"},  // L
    {nullptr, 0x27, false, PcKeyKind::Text, 0, ';', ':', 51, "Semicolon"},  // SEMICOLON
    {nullptr, 0x28, false, PcKeyKind::Text, 0, '\'', '"', 52, "Quote"},  // APOSTROPHE
    {nullptr, 0x29, false, PcKeyKind::Text, 0, '`', '~', 53, "Backquote"},  // GRAVE
    {nullptr, 0x2A, false, PcKeyKind::Shift, 0, 0, 0, 225, "ShiftLeft"},  // LSHIFT
    {nullptr, 0x2B, false, PcKeyKind::Text, 0, '\\', '|', 49, "Backslash"},  // BACKSLASH
    {nullptr, 0x2C, false, PcKeyKind::Text, 0, 'z', 'Z', 29, "KeyZ"},  // Z
    {nullptr, 0x2D, false, PcKeyKind::Text, 0, 'x', 'X', 27, "KeyX"},  // X
    {nullptr, 0x2E, false, PcKeyKind::Text, 0, 'c', 'C', 6, "KeyC"},  // C
    {nullptr, 0x2F, false, PcKeyKind::Text, 0, 'v', 'V', 25, "KeyV"},  // V
    {nullptr, 0x30, false, PcKeyKind::Text, 0, 'b', 'B', 5, "KeyB"},  // B
    {nullptr, kScanN, false, PcKeyKind::Text, 0, 'n', 'N', 17, "KeyN"},  // N
    {nullptr, 0x32, false, PcKeyKind::Text, 0, 'm', 'M', 16, "KeyM"},  // M
    {nullptr, 0x33, false, PcKeyKind::Text, 0, ',', '<', 54, "Comma"},  // COMMA
    {nullptr, 0x34, false, PcKeyKind::Text, 0, '.', '>', 55, "Period"},  // PERIOD
    {nullptr, 0x35, false, PcKeyKind::Text, 0, '/', '?', 56, "Slash"},  // SLASH
    {nullptr, 0x36, false, PcKeyKind::Shift, 0, 0, 0, 229, "ShiftRight"},  // RSHIFT
    {nullptr, 0x37, false, PcKeyKind::Text, 0, 0, 0, 85, "NumpadMultiply"},  // KP_MULTIPLY
    {nullptr, 0x38, false, PcKeyKind::Shift, 0, 0, 0, 226, "AltLeft"},  // LALT
    {"Space", kScanSpace, false, PcKeyKind::Text, 0, ' ', ' ', 44, "Space"},  // SPACE
    {nullptr, 0x3A, false, PcKeyKind::Shift, 0, 0, 0, 57, "CapsLock"},  // CAPSLOCK
    {"F1", 0x3B, false, PcKeyKind::Extended, 0, 0, 0, 58, "F1"},  // F1
    {"F2", 0x3C, false, PcKeyKind::Extended, 0, 0, 0, 59, "F2"},  // F2
    {"F3", 0x3D, false, PcKeyKind::Extended, 0, 0, 0, 60, "F3"},  // F3
    {"F4", 0x3E, false, PcKeyKind::Extended, 0, 0, 0, 61, "F4"},  // F4
    {"F5", 0x3F, false, PcKeyKind::Extended, 0, 0, 0, 62, "F5"},  // F5
    {"F6", 0x40, false, PcKeyKind::Extended, 0, 0, 0, 63, "F6"},  // F6
    {"F7", 0x41, false, PcKeyKind::Extended, 0, 0, 0, 64, "F7"},  // F7
    {"F8", 0x42, false, PcKeyKind::Extended, 0, 0, 0, 65, "F8"},  // F8
    {"F9", 0x43, false, PcKeyKind::Extended, 0, 0, 0, 66, "F9"},  // F9
    {"F10", 0x44, false, PcKeyKind::Extended, 0, 0, 0, 67, "F10"},  // F10
    {nullptr, 0x45, false, PcKeyKind::Shift, 0, 0, 0, 83, "NumLock"},  // NUMLOCKCLEAR
    {nullptr, 0x46, false, PcKeyKind::Shift, 0, 0, 0, 71, "ScrollLock"},  // SCROLLLOCK
    {nullptr, 0x47, false, PcKeyKind::Keypad, 0, 0, 0, 95, "Numpad7"},  // KP_7
    {nullptr, 0x48, false, PcKeyKind::Keypad, 0, 0, 0, 96, "Numpad8"},  // KP_8
    {nullptr, 0x49, false, PcKeyKind::Keypad, 0, 0, 0, 97, "Numpad9"},  // KP_9
    {nullptr, 0x4A, false, PcKeyKind::Text, 0, 0, 0, 86, "NumpadSubtract"},  // KP_MINUS
    {nullptr, 0x4B, false, PcKeyKind::Keypad, 0, 0, 0, 92, "Numpad4"},  // KP_4
    {nullptr, 0x4C, false, PcKeyKind::Keypad, 0, 0, 0, 93, "Numpad5"},  // KP_5
    {nullptr, 0x4D, false, PcKeyKind::Keypad, 0, 0, 0, 94, "Numpad6"},  // KP_6
    {nullptr, 0x4E, false, PcKeyKind::Text, 0, 0, 0, 87, "NumpadAdd"},  // KP_PLUS
    {nullptr, 0x4F, false, PcKeyKind::Keypad, 0, 0, 0, 89, "Numpad1"},  // KP_1
    {nullptr, 0x50, false, PcKeyKind::Keypad, 0, 0, 0, 90, "Numpad2"},  // KP_2
    {nullptr, 0x51, false, PcKeyKind::Keypad, 0, 0, 0, 91, "Numpad3"},  // KP_3
    {nullptr, 0x52, false, PcKeyKind::Keypad, 0, 0, 0, 98, "Numpad0"},  // KP_0
    {nullptr, 0x53, false, PcKeyKind::Keypad, 0, 0, 0, 99, "NumpadDecimal"},  // KP_PERIOD
    {nullptr, 0x56, false, PcKeyKind::Text, 0, 0, 0, 100, "IntlBackslash"},  // NONUSBACKSLASH
    {nullptr, 0x57, false, PcKeyKind::Extended, 0, 0, 0, 68, nullptr},  // F11
    {nullptr, 0x58, false, PcKeyKind::Extended, 0, 0, 0, 69, nullptr},  // F12
    {nullptr, 0x1C, true, PcKeyKind::Fixed, 13, 0, 0, 88, "NumpadEnter"},  // KP_ENTER
    {nullptr, 0x1D, true, PcKeyKind::Shift, 0, 0, 0, 228, "ControlRight"},  // RCTRL
    {nullptr, 0x35, true, PcKeyKind::Text, 0, 0, 0, 84, "NumpadDivide"},  // KP_DIVIDE
    {nullptr, 0x38, true, PcKeyKind::Shift, 0, 0, 0, 230, "AltRight"},  // RALT
    {"Home", kScanHome, true, PcKeyKind::Extended, 0, 0, 0, 74, "Home"},  // HOME
    {"Up", kScanUp, true, PcKeyKind::Extended, 0, 0, 0, 82, "ArrowUp"},  // UP
    {"PageUp", kScanPageUp, true, PcKeyKind::Extended, 0, 0, 0, 75, "PageUp"},  // PAGEUP
    {"Left", 0x4B, true, PcKeyKind::Extended, 0, 0, 0, 80, "ArrowLeft"},  // LEFT
    {"Right", 0x4D, true, PcKeyKind::Extended, 0, 0, 0, 79, "ArrowRight"},  // RIGHT
    {"End", kScanEnd, true, PcKeyKind::Extended, 0, 0, 0, 77, "End"},  // END
    {"Down", kScanDown, true, PcKeyKind::Extended, 0, 0, 0, 81, "ArrowDown"},  // DOWN
    {"PageDown", kScanPageDown, true, PcKeyKind::Extended, 0, 0, 0, 78, "PageDown"},  // PAGEDOWN
    {"Insert", 0x52, true, PcKeyKind::Extended, 0, 0, 0, 73, "Insert"},  // INSERT
    {"Delete", 0x53, true, PcKeyKind::Extended, 0, 0, 0, 76, "Delete"},  // DELETE
    {nullptr, 0x5B, true, PcKeyKind::Shift, 0, 0, 0, 227, "MetaLeft"},  // LGUI
    {nullptr, 0x5C, true, PcKeyKind::Shift, 0, 0, 0, 231, "MetaRight"},  // RGUI
    {nullptr, 0x5D, true, PcKeyKind::Shift, 0, 0, 0, 101, "ContextMenu"},  // APPLICATION
};
// Derived from the array's size here, where its bound is known; the header declares the array
// without one, so other files must use this count. Adding or removing a row updates it.
const size_t kPcKeyCount = sizeof kPcKeys / sizeof kPcKeys[0];

// The grey flag tells apart twins that share a make code: (0x1D, false) is the left Ctrl and
// (0x1D, true) the right; (0x4B, false) is keypad 4 and (0x4B, true) the Left arrow.
const PcKey* FindPcKey(uint8_t scanCode, bool grey) {
  for (const PcKey& key : kPcKeys)
    if (key.scanCode == scanCode && key.grey == grey) return &key;
  return nullptr;
}

// Example: usage 4 finds the A row and 224 the left Ctrl; a usage that no row carries gives
// nullptr.
const PcKey* FindPcKeyByUsbUsage(unsigned usage) {
  for (const PcKey& key : kPcKeys)
    if (key.usbUsage == usage) return &key;
  return nullptr;
}

// code must be a valid C string, as it goes to strcmp. Rows whose domCode is nullptr (F11 and F12)
// are skipped, so those keys are found only by make code or USB usage.
const PcKey* FindPcKeyByDomCode(const char* code) {
  // The comparison is case-sensitive: only "KeyY" matches, not "keyy".
  for (const PcKey& key : kPcKeys)
    if (key.domCode != nullptr && std::strcmp(key.domCode, code) == 0) return &key;
  return nullptr;
}

// Resolves the row's kind to the kind of this press, makes one KeyMake call with the row's make
// code, and returns the resolved kind. The grey flag is not passed on, so a grey key and its twin
// reach KeyMake alike: Left, and keypad 4 with Num Lock off, both give KeyMake(0x4B, true, 0).
PcKeyKind PressPcKey(const PcKey& key, bool keypadTypes, uint8_t typed) {
  PcKeyKind kind = key.kind;
  // Keypad keys become Text or Extended here. Example: keypad 7 with keypadTypes and typed '7'
  // gives KeyMake(0x47, true, '7') and returns Text; with keypadTypes false it gives KeyMake(0x47,
  // true, 0) and returns Extended, whatever typed holds.
  if (kind == PcKeyKind::Keypad) kind = keypadTypes ? PcKeyKind::Text : PcKeyKind::Extended;
  switch (kind) {
    // Modifiers and locks pass false with character 0, the same call a text key gets when nothing
    // is typed.
    case PcKeyKind::Shift:
      KeyMake(key.scanCode, false, 0);
      break;
    case PcKeyKind::Text:
      // The keystroke flag follows typed: with Ctrl held the host passes 0 and the call becomes
      // KeyMake(code, false, 0), like a modifier's; typing 'Q' on the Q row gives KeyMake(0x10,
      // true, 'Q'). The row's plain and shifted characters are not used here.
      KeyMake(key.scanCode, typed != 0, typed);
      break;
    case PcKeyKind::Fixed:
      // The character comes from the row, not from typed: Enter and keypad Enter both give 13, Tab
      // 9, Backspace 8.
      KeyMake(key.scanCode, true, key.character);
      break;
    // Never reached after the resolution above.
    case PcKeyKind::Keypad:  // settled above
    case PcKeyKind::Extended:
      // Cursor and function keys, and keypad keys with Num Lock off, give a keystroke whose
      // character code is 0.
      KeyMake(key.scanCode, true, 0);
      break;
  }
  // The resolved kind is never Keypad, so the caller can tell whether a keypad key typed or moved
  // the cursor.
  return kind;
}
