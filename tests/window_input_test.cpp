// The window's keys: SDL's key events turned into the PC's scan codes at
// the port and keystrokes in the type-ahead buffer, the host's own keys
// kept from the program, and a quick tap held down until it can be seen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine_state.h"
#include "hosts/window/input.h"

namespace {

SDL_Keysym Key(SDL_Scancode code, Uint16 mod = KMOD_NONE) {
  SDL_Keysym keysym{};
  keysym.scancode = code;
  keysym.mod = mod;
  return keysym;
}

SDL_KeyboardEvent KeyEvent(Uint32 type, SDL_Scancode code, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_KeyboardEvent event{};
  event.type = type;
  event.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.repeat = repeat ? 1 : 0;
  event.keysym = Key(code, mod);
  return event;
}

// The characters in the type-ahead buffer.
std::vector<int> Buffer() {
  std::vector<int> characters;
  for (int i = 0; i < Machine.typeAheadCount; ++i) characters.push_back(Machine.typeAhead[i].character);
  return characters;
}

class WindowKeys : public ::testing::Test {
 protected:
  void SetUp() override { ResetMachine(); }
  PcKeyboard keys_;
};

// What one key press leaves at the port and in the buffer, before any
// text input: fixed characters at once, cursor and function keys as
// code 0, printable keys waiting for SDL's text, modifiers nothing.
TEST_F(WindowKeys, PressPcKeyLeavesTheMakeCodeAndTheBiosKeystroke) {
  struct Case {
    const char* name;
    SDL_Scancode code;
    Uint16 mod;
    int port;
    std::vector<int> buffer;
    int textScanCode;  // the scan code waiting for text input
  };
  const Case cases[] = {
      {"Escape", SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x01, {27}, 0},
      {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, 0x1C, {13}, 0},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0x1C, {13}, 0},
      {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, 0x0E, {8}, 0},
      {"Up", SDL_SCANCODE_UP, KMOD_NONE, 0x48, {0}, 0},
      {"PageDown", SDL_SCANCODE_PAGEDOWN, KMOD_NONE, 0x51, {0}, 0},
      {"F1", SDL_SCANCODE_F1, KMOD_NONE, 0x3B, {0}, 0},
      {"A", SDL_SCANCODE_A, KMOD_NONE, 0x1E, {}, 0x1E},
      {"Space", SDL_SCANCODE_SPACE, KMOD_NONE, 0x39, {}, 0x39},
      {"left Shift", SDL_SCANCODE_LSHIFT, KMOD_NONE, 0x2A, {}, 0},
      {"right Ctrl", SDL_SCANCODE_RCTRL, KMOD_NONE, 0x1D, {}, 0},
      // The keypad: digits with Num Lock, cursor keys without.
      {"keypad 8, Num Lock", SDL_SCANCODE_KP_8, KMOD_NUM, 0x48, {}, 0x48},
      {"keypad 8", SDL_SCANCODE_KP_8, KMOD_NONE, 0x48, {0}, 0},
      {"keypad 1, Num Lock", SDL_SCANCODE_KP_1, KMOD_NUM, 0x4F, {}, 0x4F},
      {"keypad 1", SDL_SCANCODE_KP_1, KMOD_NONE, 0x4F, {0}, 0},
      {"keypad period", SDL_SCANCODE_KP_PERIOD, KMOD_NONE, 0x53, {0}, 0},
      // A key the PC lacks leaves the port as it was.
      {"F13", SDL_SCANCODE_F13, KMOD_NONE, 0x9C, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMachine();
    keys_ = PcKeyboard{};
    PressPcKey(keys_, Key(c.code, c.mod), 1);
    EXPECT_EQ(Machine.port, c.port);
    EXPECT_EQ(Buffer(), c.buffer);
    EXPECT_EQ(keys_.textScanCode, c.textScanCode);
    ReleasePcKey(keys_, c.code);
    if (c.port != 0x9C) {
      EXPECT_EQ(Machine.port, c.port | 0x80) << "the release";
    }
  }
}

// SDL's text becomes the keystrokes, its make code at the port that of
// the key that typed it, or of the key a US keyboard types it with; only
// 32..126 count.
TEST_F(WindowKeys, TypeTextPairsCharactersWithTheirKeys) {
  struct Case {
    const char* name;
    SDL_Scancode pressed;  // SDL_SCANCODE_UNKNOWN: text from an input method
    Uint16 mod;
    const char* text;
    std::vector<int> buffer;
    int port;
  };
  const Case cases[] = {
      {"A", SDL_SCANCODE_A, KMOD_SHIFT, "A", {'A'}, 0x1E},
      {"keypad 8, Num Lock", SDL_SCANCODE_KP_8, KMOD_NUM, "8", {'8'}, 0x48},
      {"input method", SDL_SCANCODE_UNKNOWN, KMOD_NONE, "?", {'?'}, 0x35},
      {"two at once", SDL_SCANCODE_UNKNOWN, KMOD_NONE, "a~", {'a', '~'}, 0x29},
      {"not typed text", SDL_SCANCODE_UNKNOWN, KMOD_NONE, "\xC3\xA4\t", {}, 0x7F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMachine();
    keys_ = PcKeyboard{};
    if (c.pressed != SDL_SCANCODE_UNKNOWN) PressPcKey(keys_, Key(c.pressed, c.mod), 1);
    Machine.port = 0x7F;  // no key's code
    TypeText(keys_, c.text);
    EXPECT_EQ(Buffer(), c.buffer);
    EXPECT_EQ(Machine.port, c.port);
  }
}

// Focus lost: every key still down is released at the port.
TEST_F(WindowKeys, ReleasingAllKeysLeavesNoneDown) {
  PressPcKey(keys_, Key(SDL_SCANCODE_DOWN), 1);
  PressPcKey(keys_, Key(SDL_SCANCODE_LSHIFT), 1);
  ReleaseAllPcKeys(keys_);
  EXPECT_EQ(Machine.port & 0x80, 0x80);
  for (uint8_t held : keys_.held) ASSERT_EQ(held, 0);
}

// The host's keys (Alt+Enter, F11, F12) do their job once, never reach
// the port, and neither does their release; Ctrl+C interrupts; while the
// final page is held, any key but a modifier ends the hold.
TEST(WindowHostKeys, HostKeysNeverReachTheProgram) {
  struct Case {
    const char* name;
    SDL_Scancode code;
    Uint16 mod;
    bool repeat;
    bool holding;
    HostKey action;
    bool reachesPort;
  };
  const Case cases[] = {
      {"F11", SDL_SCANCODE_F11, KMOD_NONE, false, false, HostKey::ToggleFullscreen, false},
      {"F11 repeat", SDL_SCANCODE_F11, KMOD_NONE, true, false, HostKey::None, false},
      {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, false, false, HostKey::ToggleFullscreen, false},
      {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_RALT, false, false, HostKey::ToggleFullscreen, false},
      {"F12", SDL_SCANCODE_F12, KMOD_NONE, false, false, HostKey::Screenshot, false},
      {"F12 repeat", SDL_SCANCODE_F12, KMOD_NONE, true, false, HostKey::None, false},
      {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, false, false, HostKey::None, true},
      {"Ctrl+C", SDL_SCANCODE_C, KMOD_LCTRL, false, false, HostKey::Interrupt, false},
      {"held: Space", SDL_SCANCODE_SPACE, KMOD_NONE, false, true, HostKey::EndHold, false},
      {"held: Shift", SDL_SCANCODE_LSHIFT, KMOD_NONE, false, true, HostKey::None, false},
      {"held: repeat", SDL_SCANCODE_SPACE, KMOD_NONE, true, true, HostKey::None, false},
      {"held: Ctrl+C", SDL_SCANCODE_C, KMOD_RCTRL, false, true, HostKey::Interrupt, false},
      {"held: F12", SDL_SCANCODE_F12, KMOD_NONE, false, true, HostKey::Screenshot, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMachine();
    constexpr uint8_t kUntouched = 0x7F;  // no key's code
    Machine.port = kUntouched;
    WindowInput input;
    input.holding = c.holding;
    EXPECT_EQ(KeyDown(input, KeyEvent(SDL_KEYDOWN, c.code, c.mod, c.repeat)), c.action);
    EXPECT_EQ(Machine.port != kUntouched, c.reachesPort) << "port " << int(Machine.port);
    Machine.port = kUntouched;
    KeyUp(input, KeyEvent(SDL_KEYUP, c.code, c.mod));
    EXPECT_EQ(Machine.port != kUntouched, c.reachesPort) << "release: port " << int(Machine.port);
    EXPECT_EQ(Machine.typeAheadCount, c.reachesPort ? 1 : 0);
  }
}

// A key that goes down and up within one batch of events stays down at
// the port until a batch that releases it, so that a loop polling the
// port sees the tap.
TEST(WindowEvents, AQuickTapStaysDownUntilTheNextBatch) {
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
  ResetMachine();
  WindowInput input;
  auto push = [](Uint32 type, SDL_Scancode code) {
    SDL_Event event{};
    event.key = KeyEvent(type, code);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  };
  auto drain = [&](bool release) {
    BeginEventBatch(input, release);
    SDL_Event event;
    int handled = 0;
    while (NextEvent(input, &event)) {
      if (event.type == SDL_KEYDOWN) KeyDown(input, event.key);
      if (event.type == SDL_KEYUP) KeyUp(input, event.key);
      ++handled;
    }
    return handled;
  };
  push(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  push(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
  push(SDL_KEYDOWN, SDL_SCANCODE_UP);
  EXPECT_EQ(drain(true), 1) << "the batch ends at the quick release";
  EXPECT_EQ(Machine.port, 0x01);
  EXPECT_EQ(drain(false), 0) << "a batch that must not release keeps it";
  EXPECT_EQ(Machine.port, 0x01);
  EXPECT_EQ(drain(true), 2) << "the release, then the events behind it";
  EXPECT_EQ(Machine.port, 0x48);
  // A key already down from an earlier batch is released at once.
  push(SDL_KEYUP, SDL_SCANCODE_UP);
  EXPECT_EQ(drain(true), 1);
  EXPECT_EQ(Machine.port, 0xC8);
  SDL_Quit();
}

}  // namespace
