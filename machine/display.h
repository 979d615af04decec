// The two display modes of the machine and the size of what they show.
#pragma once

#include <cstdint>

inline constexpr uint8_t kGraphicsMode = 0x13;
inline constexpr uint8_t kTextMode = 0x03;
// Mode 13h: 320x200 pixels, one byte each.
inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kScreenBytes = kScreenWidth * kScreenHeight;
// Mode 3: 80x25 cells.
inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 80;

// The shown 320x200 picture, readable and writable byte by byte. Writes
// become visible at the next present, palette change or wait.
extern uint8_t ScreenMemory[kScreenBytes];
