/*
 * Turns a key-script word or a typed character into a set-1 scan code plus the keystroke it
 * yields. Key names are looked up first, case-insensitively; a one-character name then falls
 * through to the character tables. Letters are mapped by their position in the alphabet, and other
 * printable characters through a plain/shifted table.
 */
#include "machine/key_names.h"

#include <cctype>
#include <cstring>

namespace {

struct NamedKey {
  const char* name;
  uint8_t scanCode;
  bool hasKeystroke;
  uint8_t character;
};

// Keys with no character, such as arrows and F-keys, carry character 0 but still count as
// keystrokes.
constexpr NamedKey kNamedKeys[] = {
    {"Escape", 0x01, true, 27},  {"Enter", 0x1C, true, 13},    {"Space", 0x39, true, 32},
    {"Backspace", 0x0E, true, 8}, {"Tab", 0x0F, true, 9},      {"Up", 0x48, true, 0},
    {"Down", 0x50, true, 0},     {"Left", 0x4B, true, 0},      {"Right", 0x4D, true, 0},
    {"PageUp", 0x49, true, 0},   {"PageDown", 0x51, true, 0},  {"Home", 0x47, true, 0},
    {"End", 0x4F, true, 0},      {"Insert", 0x52, true, 0},    {"Delete", 0x53, true, 0},
    {"F1", 0x3B, true, 0},       {"F2", 0x3C, true, 0},        {"F3", 0x3D, true, 0},
    {"F4", 0x3E, true, 0},       {"F5", 0x3F, true, 0},        {"F6", 0x40, true, 0},
    {"F7", 0x41, true, 0},       {"F8", 0x42, true, 0},        {"F9", 0x43, true, 0},
    {"F10", 0x44, true, 0},
};

// Set-1 make codes of the letter keys A to Z.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The key of every other printable character: unshifted, then shifted.
struct CharacterKey {
  char plain;
  char shifted;
  uint8_t scanCode;
};
// A shifted character gets the same scan code as its unshifted partner, and no Shift press is
// recorded.
constexpr CharacterKey kCharacterKeys[] = {
    {'1', '!', 0x02}, {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08}, {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D}, {'[', '{', 0x1A}, {']', '}', 0x1B}, {';', ':', 0x27},
    {'\'', '"', 0x28}, {'`', '~', 0x29}, {'\\', '|', 0x2B}, {',', '<', 0x33}, {'.', '>', 0x34},
    {'/', '?', 0x35}, {' ', ' ', 0x39},
};

// Compares lengths first, then each byte case-folded, so "pageup" matches "PageUp" but "Page" does
// not.
bool SameName(std::string_view a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

bool LookUpCharacterKey(uint8_t character, KeyInfo& key) {
  // Outside printable ASCII the lookup fails and `key` is left untouched.
  if (character < 32 || character > 126) return false;
  if (std::isalpha(character)) {
    // Example: 'b' gives toupper 'B' minus 'A', which is 1, so 0x30; the character stays 'b',
    // keeping the typed case.
    key = KeyInfo{kLetterScan[std::toupper(character) - 'A'], true, character};
    return true;
  }
  for (const CharacterKey& k : kCharacterKeys) {
    // Example: '!' matches the shifted half of '1', giving 0x02 with character '!'.
    if (k.plain == static_cast<char>(character) || k.shifted == static_cast<char>(character)) {
      key = KeyInfo{k.scanCode, true, character};
      return true;
    }
  }
  return false;
}

bool LookUpKeyName(std::string_view name, KeyInfo& key) {
  for (const NamedKey& k : kNamedKeys) {
    if (SameName(name, k.name)) {
      key = KeyInfo{k.scanCode, k.hasKeystroke, k.character};
      return true;
    }
  }
  // Example: "Q" becomes 'q', giving 0x10 with character 'q'.
  if (name.size() != 1) return false;
  auto c = static_cast<uint8_t>(name[0]);
  // A letter key types its small letter, as the BIOS gives it without Shift.
  if (std::isalpha(c)) c = static_cast<uint8_t>(std::tolower(c));
  return LookUpCharacterKey(c, key);
}
