// The machine state shared by every host: what the programs wrote, and the
// keyboard as the hosts fill it. Hosts decide only how it is shown, how
// keys arrive and how time passes.
#pragma once

#include <cstdint>

#include "machine/display.h"

inline constexpr int kTypeAheadSize = 15;

struct KeyStroke {
  uint8_t character;
};

struct MachineState {
  uint8_t palette[768];
  uint8_t textPage[kTextRows * kTextColumns * 2];  // character, attribute
  uint8_t mode;
  uint8_t port;  // the last scan-code byte
  KeyStroke typeAhead[kTypeAheadSize];
  int typeAheadCount;
  int cursorRow;
  int cursorColumn;
  uint32_t randomState;
};

extern MachineState Machine;

// Puts the machine into its power-on state: text mode, blank page, the
// port showing the Enter release left by the command line.
void ResetMachine();

// Host side of the keyboard. A make code (auto-repeats included) goes to
// the port and, when it produces a keystroke, into the type-ahead buffer,
// which drops keystrokes once it holds 15.
void KeyMake(uint8_t scanCode, bool hasKeystroke, uint8_t character);
void KeyBreak(uint8_t scanCode);

// Text colour k shows palette entry kTextColourEntry[k].
extern const uint8_t kTextColourEntry[16];
// The six-bit DAC value as eight bits: (c << 2) | (c >> 4).
inline uint8_t ExpandDac(uint8_t c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); }

// The standard text-mode palette and a blank text page (mode 3 set-up).
void LoadTextModePalette();
void ClearTextPage();
// Whether a row of the text page (or the whole page) shows only blanks.
bool TextRowBlank(int row);
bool TextPageBlank();
