// The reader's built-in content, compiled from the sources in
// reader/content/ at build time.
#pragma once

#include <cstdint>

inline constexpr int kLetteringWidth = 320;
inline constexpr int kLetteringHeight = 33;
inline constexpr int kFontDataBytes = 6944 + 10;
inline constexpr int kFirstInfoLine = 6;
inline constexpr int kLastInfoLine = 213;
inline constexpr int kInfoLineCount = kLastInfoLine - kFirstInfoLine + 1;  // 208
inline constexpr int kInfoLineBytes = 1 + 102;
inline constexpr int kEndLineCount = 10;
inline constexpr int kEndLineBytes = 1 + 105;
inline constexpr int kStatusLineBytes = 1 + 51;

// 320 x 33, rows from the top; 0 empty, 239 set.
extern const uint8_t LetteringPicture[kLetteringWidth * kLetteringHeight];
// Glyphs of codes 32 to 248, 32 bytes each, then the first 10 bytes of 249.
extern const uint8_t FontData[kFontDataBytes];
// ColourLine records (length byte first) of info lines 6 to 213.
extern const uint8_t InfoLines[kInfoLineCount][kInfoLineBytes];
extern const uint8_t StatusLine[kStatusLineBytes];
extern const uint8_t EndLines[kEndLineCount][kEndLineBytes];
