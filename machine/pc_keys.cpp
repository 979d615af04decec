#include "machine/pc_keys.h"

#include "machine/scan_codes.h"

// In make-code order, the grey keys last, so that a character typed by
// two keys comes from the main block.
const PcKey kPcKeys[] = {
    {"Escape", kScanEscape, false, PcKeyKind::Fixed, 27, 0, 0},  // ESCAPE
    {nullptr, 0x02, false, PcKeyKind::Text, 0, '1', '!'},  // 1
    {nullptr, 0x03, false, PcKeyKind::Text, 0, '2', '@'},  // 2
    {nullptr, 0x04, false, PcKeyKind::Text, 0, '3', '#'},  // 3
    {nullptr, 0x05, false, PcKeyKind::Text, 0, '4', '$'},  // 4
    {nullptr, 0x06, false, PcKeyKind::Text, 0, '5', '%'},  // 5
    {nullptr, 0x07, false, PcKeyKind::Text, 0, '6', '^'},  // 6
    {nullptr, 0x08, false, PcKeyKind::Text, 0, '7', '&'},  // 7
    {nullptr, 0x09, false, PcKeyKind::Text, 0, '8', '*'},  // 8
    {nullptr, 0x0A, false, PcKeyKind::Text, 0, '9', '('},  // 9
    {nullptr, 0x0B, false, PcKeyKind::Text, 0, '0', ')'},  // 0
    {nullptr, 0x0C, false, PcKeyKind::Text, 0, '-', '_'},  // MINUS
    {nullptr, 0x0D, false, PcKeyKind::Text, 0, '=', '+'},  // EQUALS
    {"Backspace", 0x0E, false, PcKeyKind::Fixed, 8, 0, 0},  // BACKSPACE
    {"Tab", 0x0F, false, PcKeyKind::Fixed, 9, 0, 0},  // TAB
    {nullptr, 0x10, false, PcKeyKind::Text, 0, 'q', 'Q'},  // Q
    {nullptr, 0x11, false, PcKeyKind::Text, 0, 'w', 'W'},  // W
    {nullptr, 0x12, false, PcKeyKind::Text, 0, 'e', 'E'},  // E
    {nullptr, 0x13, false, PcKeyKind::Text, 0, 'r', 'R'},  // R
    {nullptr, 0x14, false, PcKeyKind::Text, 0, 't', 'T'},  // T
    {nullptr, kScanY, false, PcKeyKind::Text, 0, 'y', 'Y'},  // Y
    {nullptr, 0x16, false, PcKeyKind::Text, 0, 'u', 'U'},  // U
    {nullptr, 0x17, false, PcKeyKind::Text, 0, 'i', 'I'},  // I
    {nullptr, 0x18, false, PcKeyKind::Text, 0, 'o', 'O'},  // O
    {nullptr, 0x19, false, PcKeyKind::Text, 0, 'p', 'P'},  // P
    {nullptr, 0x1A, false, PcKeyKind::Text, 0, '[', '{'},  // LEFTBRACKET
    {nullptr, 0x1B, false, PcKeyKind::Text, 0, ']', '}'},  // RIGHTBRACKET
    {"Enter", kScanEnter, false, PcKeyKind::Fixed, 13, 0, 0},  // RETURN
    {nullptr, 0x1D, false, PcKeyKind::Shift, 0, 0, 0},  // LCTRL
    {nullptr, kScanA, false, PcKeyKind::Text, 0, 'a', 'A'},  // A
    {nullptr, 0x1F, false, PcKeyKind::Text, 0, 's', 'S'},  // S
    {nullptr, 0x20, false, PcKeyKind::Text, 0, 'd', 'D'},  // D
    {nullptr, 0x21, false, PcKeyKind::Text, 0, 'f', 'F'},  // F
    {nullptr, 0x22, false, PcKeyKind::Text, 0, 'g', 'G'},  // G
    {nullptr, 0x23, false, PcKeyKind::Text, 0, 'h', 'H'},  // H
    {nullptr, 0x24, false, PcKeyKind::Text, 0, 'j', 'J'},  // J
    {nullptr, 0x25, false, PcKeyKind::Text, 0, 'k', 'K'},  // K
    {nullptr, 0x26, false, PcKeyKind::Text, 0, 'l', 'L'},  // L
    {nullptr, 0x27, false, PcKeyKind::Text, 0, ';', ':'},  // SEMICOLON
    {nullptr, 0x28, false, PcKeyKind::Text, 0, '\'', '"'},  // APOSTROPHE
    {nullptr, 0x29, false, PcKeyKind::Text, 0, '`', '~'},  // GRAVE
    {nullptr, 0x2A, false, PcKeyKind::Shift, 0, 0, 0},  // LSHIFT
    {nullptr, 0x2B, false, PcKeyKind::Text, 0, '\\', '|'},  // BACKSLASH
    {nullptr, 0x2C, false, PcKeyKind::Text, 0, 'z', 'Z'},  // Z
    {nullptr, 0x2D, false, PcKeyKind::Text, 0, 'x', 'X'},  // X
    {nullptr, 0x2E, false, PcKeyKind::Text, 0, 'c', 'C'},  // C
    {nullptr, 0x2F, false, PcKeyKind::Text, 0, 'v', 'V'},  // V
    {nullptr, 0x30, false, PcKeyKind::Text, 0, 'b', 'B'},  // B
    {nullptr, kScanN, false, PcKeyKind::Text, 0, 'n', 'N'},  // N
    {nullptr, 0x32, false, PcKeyKind::Text, 0, 'm', 'M'},  // M
    {nullptr, 0x33, false, PcKeyKind::Text, 0, ',', '<'},  // COMMA
    {nullptr, 0x34, false, PcKeyKind::Text, 0, '.', '>'},  // PERIOD
    {nullptr, 0x35, false, PcKeyKind::Text, 0, '/', '?'},  // SLASH
    {nullptr, 0x36, false, PcKeyKind::Shift, 0, 0, 0},  // RSHIFT
    {nullptr, 0x37, false, PcKeyKind::Text, 0, 0, 0},  // KP_MULTIPLY
    {nullptr, 0x38, false, PcKeyKind::Shift, 0, 0, 0},  // LALT
    {"Space", kScanSpace, false, PcKeyKind::Text, 0, ' ', ' '},  // SPACE
    {nullptr, 0x3A, false, PcKeyKind::Shift, 0, 0, 0},  // CAPSLOCK
    {"F1", 0x3B, false, PcKeyKind::Extended, 0, 0, 0},  // F1
    {"F2", 0x3C, false, PcKeyKind::Extended, 0, 0, 0},  // F2
    {"F3", 0x3D, false, PcKeyKind::Extended, 0, 0, 0},  // F3
    {"F4", 0x3E, false, PcKeyKind::Extended, 0, 0, 0},  // F4
    {"F5", 0x3F, false, PcKeyKind::Extended, 0, 0, 0},  // F5
    {"F6", 0x40, false, PcKeyKind::Extended, 0, 0, 0},  // F6
    {"F7", 0x41, false, PcKeyKind::Extended, 0, 0, 0},  // F7
    {"F8", 0x42, false, PcKeyKind::Extended, 0, 0, 0},  // F8
    {"F9", 0x43, false, PcKeyKind::Extended, 0, 0, 0},  // F9
    {"F10", 0x44, false, PcKeyKind::Extended, 0, 0, 0},  // F10
    {nullptr, 0x45, false, PcKeyKind::Shift, 0, 0, 0},  // NUMLOCKCLEAR
    {nullptr, 0x46, false, PcKeyKind::Shift, 0, 0, 0},  // SCROLLLOCK
    {nullptr, 0x47, false, PcKeyKind::Keypad, 0, 0, 0},  // KP_7
    {nullptr, 0x48, false, PcKeyKind::Keypad, 0, 0, 0},  // KP_8
    {nullptr, 0x49, false, PcKeyKind::Keypad, 0, 0, 0},  // KP_9
    {nullptr, 0x4A, false, PcKeyKind::Text, 0, 0, 0},  // KP_MINUS
    {nullptr, 0x4B, false, PcKeyKind::Keypad, 0, 0, 0},  // KP_4
    {nullptr, 0x4C, false, PcKeyKind::Keypad, 0, 0, 0},  // KP_5
    {nullptr, 0x4D, false, PcKeyKind::Keypad, 0, 0, 0},  // KP_6
    {nullptr, 0x4E, false, PcKeyKind::Text, 0, 0, 0},  // KP_PLUS
    {nullptr, 0x4F, false, PcKeyKind::Keypad, 0, 0, 0},  // KP_1
    {nullptr, 0x50, false, PcKeyKind::Keypad, 0, 0, 0},  // KP_2
    {nullptr, 0x51, false, PcKeyKind::Keypad, 0, 0, 0},  // KP_3
    {nullptr, 0x52, false, PcKeyKind::Keypad, 0, 0, 0},  // KP_0
    {nullptr, 0x53, false, PcKeyKind::Keypad, 0, 0, 0},  // KP_PERIOD
    {nullptr, 0x56, false, PcKeyKind::Text, 0, 0, 0},  // NONUSBACKSLASH
    {nullptr, 0x57, false, PcKeyKind::Extended, 0, 0, 0},  // F11
    {nullptr, 0x58, false, PcKeyKind::Extended, 0, 0, 0},  // F12
    {nullptr, 0x1C, true, PcKeyKind::Fixed, 13, 0, 0},  // KP_ENTER
    {nullptr, 0x1D, true, PcKeyKind::Shift, 0, 0, 0},  // RCTRL
    {nullptr, 0x35, true, PcKeyKind::Text, 0, 0, 0},  // KP_DIVIDE
    {nullptr, 0x38, true, PcKeyKind::Shift, 0, 0, 0},  // RALT
    {"Home", kScanHome, true, PcKeyKind::Extended, 0, 0, 0},  // HOME
    {"Up", kScanUp, true, PcKeyKind::Extended, 0, 0, 0},  // UP
    {"PageUp", kScanPageUp, true, PcKeyKind::Extended, 0, 0, 0},  // PAGEUP
    {"Left", 0x4B, true, PcKeyKind::Extended, 0, 0, 0},  // LEFT
    {"Right", 0x4D, true, PcKeyKind::Extended, 0, 0, 0},  // RIGHT
    {"End", kScanEnd, true, PcKeyKind::Extended, 0, 0, 0},  // END
    {"Down", kScanDown, true, PcKeyKind::Extended, 0, 0, 0},  // DOWN
    {"PageDown", kScanPageDown, true, PcKeyKind::Extended, 0, 0, 0},  // PAGEDOWN
    {"Insert", 0x52, true, PcKeyKind::Extended, 0, 0, 0},  // INSERT
    {"Delete", 0x53, true, PcKeyKind::Extended, 0, 0, 0},  // DELETE
    {nullptr, 0x5B, true, PcKeyKind::Shift, 0, 0, 0},  // LGUI
    {nullptr, 0x5C, true, PcKeyKind::Shift, 0, 0, 0},  // RGUI
    {nullptr, 0x5D, true, PcKeyKind::Shift, 0, 0, 0},  // APPLICATION
};
const size_t kPcKeyCount = sizeof kPcKeys / sizeof kPcKeys[0];

const PcKey* FindPcKey(uint8_t scanCode, bool grey) {
  for (const PcKey& key : kPcKeys)
    if (key.scanCode == scanCode && key.grey == grey) return &key;
  return nullptr;
}
