// The machine as the programs see it: display, palette, keyboard, waits,
// the ROM font and the random generator. Every program reaches the host
// only through these plain operations.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/display.h"

// mode 0x13 clears ScreenMemory; mode 3 clears the text page, homes the
// cursor and loads the standard text palette.
void SetDisplayMode(uint8_t mode);

// Components keep their low six bits only.
void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// n triples from `start` on; the index wraps from 255 to 0.
void SetPaletteRun(uint8_t start, const uint8_t* triples, int n);
// 768 bytes: red, green, blue of entries 0 to 255.
void ReadPalette(uint8_t* out768);

// Copies the first n bytes of the picture to ScreenMemory and shows them.
void PresentFrame(const uint8_t* picture, int n);

void WriteTextCell(int row, int column, uint8_t character, uint8_t attribute);
void SetCursorPosition(int row, int column);

// The last scan-code byte the keyboard delivered (set 1): make code while
// held, make + 0x80 after release, 0x9C before the first key. Never 0.
uint8_t PollScanCode();
void FlushKeyboardBuffer();
// Waits for a keystroke and returns its character code (0 for keys
// without a character).
uint8_t ReadKeystroke();
// Whether a keystroke waits in the type-ahead buffer (the BIOS's "check
// for keystroke"); never waits.
bool KeystrokeWaiting();
void WaitMilliseconds(uint16_t ms);

// Row 0..7 of the 8x8 glyph of character 0..127, bit 7 the leftmost pixel.
uint8_t RomGlyphRow(uint8_t character, uint8_t row);

// One generator per program: state 0 at start, never seeded.
uint32_t Random(uint32_t n);

// The work areas taken once at start-up. Returns nullptr when the heap is
// exhausted or the limit would be passed, never throws.
uint8_t* ObtainMemory(size_t bytes);
// The most that ObtainMemory hands out in all (--mem-limit); 0, no limit.
void LimitMemory(size_t bytes);
