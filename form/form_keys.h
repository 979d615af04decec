// The keys the form reacts to: make codes seen at the keyboard port and
// character codes read from the type-ahead buffer.
#pragma once

#include <cstdint>

#include "machine/scan_codes.h"

inline constexpr uint8_t kCharExtended = 0;
inline constexpr uint8_t kCharBackspace = 8;
inline constexpr uint8_t kCharEnter = 13;
inline constexpr uint8_t kCharEscape = 27;
inline constexpr uint8_t kFirstPrintable = 32;
inline constexpr uint8_t kLastPrintable = 126;
