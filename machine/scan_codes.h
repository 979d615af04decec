// Make codes (scan-code set 1) of the keys the programs test at the port.
// The break code of a key is its make code + 0x80.
#pragma once

#include <cstdint>

inline constexpr uint8_t kScanEscape = 0x01;
inline constexpr uint8_t kScanY = 0x15;
inline constexpr uint8_t kScanEnter = 0x1C;
inline constexpr uint8_t kScanA = 0x1E;
inline constexpr uint8_t kScanN = 0x31;
inline constexpr uint8_t kScanSpace = 0x39;
inline constexpr uint8_t kScanHome = 0x47;
inline constexpr uint8_t kScanUp = 0x48;
inline constexpr uint8_t kScanPageUp = 0x49;
inline constexpr uint8_t kScanEnd = 0x4F;
inline constexpr uint8_t kScanDown = 0x50;
inline constexpr uint8_t kScanPageDown = 0x51;
