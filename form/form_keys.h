// The keys the form reacts to: make codes seen at the keyboard port and
// character codes read from the type-ahead buffer.
#pragma once

#include <cstdint>

inline constexpr uint8_t kScanEscape = 1;
inline constexpr uint8_t kScanY = 21;
inline constexpr uint8_t kScanEnter = 28;
inline constexpr uint8_t kScanA = 30;
inline constexpr uint8_t kScanN = 49;
inline constexpr uint8_t kScanSpace = 57;
inline constexpr uint8_t kScanUp = 72;
inline constexpr uint8_t kScanDown = 80;

inline constexpr uint8_t kCharExtended = 0;
inline constexpr uint8_t kCharBackspace = 8;
inline constexpr uint8_t kCharEnter = 13;
inline constexpr uint8_t kCharEscape = 27;
inline constexpr uint8_t kFirstPrintable = 32;
inline constexpr uint8_t kLastPrintable = 126;
