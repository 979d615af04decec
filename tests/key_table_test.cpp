// The one key table against the hosts' own names for their keys: each
// row's SDL scancode is the key SDL names so, its DOM code the one the
// browser gives that key, and a press through each host's translation
// reaches the port as the row's make code and comes back up as its break.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "harness/key_names.h"
#include "hosts/web/dom_keys.h"
#include "hosts/window/keys.h"
#include "machine/machine_state.h"
#include "machine/pc_keys.h"
#include "machine/scan_codes.h"

namespace {

// The browser's code for a key that SDL names `sdlName` (the UI Events
// KeyboardEvent.code values of a US keyboard).
std::string DomCodeOfSdlName(const std::string& sdlName) {
  static const std::map<std::string, std::string> kNamed = {
      {"-", "Minus"},        {"=", "Equal"},          {"[", "BracketLeft"}, {"]", "BracketRight"},
      {"\\", "Backslash"},   {";", "Semicolon"},      {"'", "Quote"},       {"`", "Backquote"},
      {",", "Comma"},        {".", "Period"},         {"/", "Slash"},       {"Return", "Enter"},
      {"Up", "ArrowUp"},     {"Down", "ArrowDown"},   {"Left", "ArrowLeft"}, {"Right", "ArrowRight"},
      {"Numlock", "NumLock"}, {"Application", "ContextMenu"}, {"Left Ctrl", "ControlLeft"},
      {"Right Ctrl", "ControlRight"}, {"Left Shift", "ShiftLeft"}, {"Right Shift", "ShiftRight"},
      {"Left Alt", "AltLeft"}, {"Right Alt", "AltRight"}, {"Left GUI", "MetaLeft"},
      {"Right GUI", "MetaRight"}, {"Keypad *", "NumpadMultiply"}, {"Keypad -", "NumpadSubtract"},
      {"Keypad +", "NumpadAdd"}, {"Keypad .", "NumpadDecimal"}, {"Keypad /", "NumpadDivide"},
      {"Keypad Enter", "NumpadEnter"},
      {"", "IntlBackslash"},  // SDL gives the key beside the left Shift no name
  };
  if (auto named = kNamed.find(sdlName); named != kNamed.end()) return named->second;
  if (sdlName.size() == 1 && std::isalpha(static_cast<unsigned char>(sdlName[0]))) return "Key" + sdlName;
  if (sdlName.size() == 1 && std::isdigit(static_cast<unsigned char>(sdlName[0]))) return "Digit" + sdlName;
  if (sdlName.rfind("Keypad ", 0) == 0) return "Numpad" + sdlName.substr(7);
  return sdlName;  // Escape, Tab, F1, Home, PageUp, CapsLock, ...
}

std::string Describe(const PcKey& key) {
  char text[64];
  std::snprintf(text, sizeof text, "row with make code %02X%s (%s)", key.scanCode, key.grey ? " grey" : "",
                key.domCode != nullptr ? key.domCode : "no DOM code");
  return text;
}

// After a press (and the text it types): the one keystroke the key gives,
// or none for a modifier or a text key that types nothing.
void ExpectKeystrokeOf(const PcKey& key) {
  const bool types = key.kind != PcKeyKind::Shift && (key.kind != PcKeyKind::Text || key.plain != 0);
  ASSERT_EQ(Machine.typeAheadCount, types ? 1 : 0);
  if (key.kind == PcKeyKind::Fixed) {
    EXPECT_EQ(Machine.typeAhead[0].character, key.character);
  } else if (key.kind == PcKeyKind::Text && key.plain != 0) {
    EXPECT_EQ(Machine.typeAhead[0].character, key.plain);
  }
}

class KeyTable : public ::testing::Test {
 protected:
  void SetUp() override { ResetMachine(); }
};

TEST_F(KeyTable, EachRowNamesTheSameKeyForSdlAndTheBrowser) {
  for (size_t i = 0; i < kPcKeyCount; ++i) {
    const PcKey& key = kPcKeys[i];
    SCOPED_TRACE(Describe(key));
    const std::string sdlName = SDL_GetScancodeName(static_cast<SDL_Scancode>(key.usbUsage));
    // A key that types a letter, digit or sign is the key SDL names by it.
    if (key.plain != 0 && key.plain != ' ') {
      EXPECT_EQ(sdlName, std::string(1, static_cast<char>(std::toupper(key.plain))));
    }
    // F11 and F12 stay the browser's own keys.
    if (key.domCode != nullptr) {
      EXPECT_EQ(key.domCode, DomCodeOfSdlName(sdlName));
    }
  }
}

TEST_F(KeyTable, NoKeyTwiceAndTheProgramsKeysWhereTheyTestThem) {
  std::set<std::pair<int, bool>> makeCodes;
  std::set<unsigned> usages;
  std::set<std::string> codes;
  for (size_t i = 0; i < kPcKeyCount; ++i) {
    const PcKey& key = kPcKeys[i];
    EXPECT_TRUE(makeCodes.insert({key.scanCode, key.grey}).second) << Describe(key);
    EXPECT_TRUE(usages.insert(key.usbUsage).second) << Describe(key);
    if (key.domCode != nullptr) {
      EXPECT_TRUE(codes.insert(key.domCode).second) << Describe(key);
    }
  }
  // The make codes the programs compare the port with.
  const std::pair<const char*, uint8_t> kTested[] = {
      {"Escape", kScanEscape}, {"Y", kScanY},       {"Enter", kScanEnter},   {"A", kScanA},
      {"N", kScanN},           {"Space", kScanSpace}, {"Home", kScanHome},   {"Up", kScanUp},
      {"PageUp", kScanPageUp}, {"End", kScanEnd},   {"Down", kScanDown},     {"PageDown", kScanPageDown},
  };
  for (const auto& [name, scanCode] : kTested) {
    KeyInfo info;
    ASSERT_TRUE(LookUpKeyName(name, info)) << name;
    EXPECT_EQ(info.scanCode, scanCode) << name;
  }
}

TEST_F(KeyTable, EveryRowThroughTheWindowsTranslationAndBack) {
  PcKeyboard keys;
  for (size_t i = 0; i < kPcKeyCount; ++i) {
    const PcKey& key = kPcKeys[i];
    SCOPED_TRACE(Describe(key));
    ResetMachine();
    SDL_Keysym keysym{};
    keysym.scancode = static_cast<SDL_Scancode>(key.usbUsage);
    PressPcKey(keys, keysym, 1);
    EXPECT_EQ(Machine.port, key.scanCode);
    // A text key's character comes with SDL's text input.
    TypeText(keys, key.plain != 0 ? std::string(1, key.plain).c_str() : "");
    ExpectKeystrokeOf(key);
    ReleasePcKey(keys, keysym.scancode);
    EXPECT_EQ(Machine.port, key.scanCode | 0x80);
  }
}

TEST_F(KeyTable, EveryRowThroughThePagesTranslationAndBack) {
  for (size_t i = 0; i < kPcKeyCount; ++i) {
    const PcKey& key = kPcKeys[i];
    if (key.domCode == nullptr) continue;
    SCOPED_TRACE(Describe(key));
    ResetMachine();
    ASSERT_TRUE(DomKeyDown(key.domCode, key.plain));
    EXPECT_EQ(Machine.port, key.scanCode);
    ExpectKeystrokeOf(key);
    DomKeyUp(key.domCode);
    EXPECT_EQ(Machine.port, key.scanCode | 0x80);
  }
  EXPECT_FALSE(DomKeyDown("F12", 0));  // the browser's own
  EXPECT_FALSE(DomKeyDown("NoSuchKey", 0));
}

}  // namespace
