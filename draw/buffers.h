// The work areas every picture of the reader and its form is drawn into,
// and the arithmetic of their rows: 320 bytes a row, one byte a pixel.
#pragma once

#include <cstdint>

inline constexpr int kRowBytes = 320;
inline constexpr int kFrameRows = 200;
inline constexpr int kFireRows = 90;
inline constexpr int kFrameBytes = kFrameRows * kRowBytes;  // 64000
inline constexpr int kFireBytes = kFireRows * kRowBytes;    // 28800
inline constexpr int kLogoBytes = kFireRows * kRowBytes;    // the logo is prepared by the fire
inline constexpr int kGlyphFontBytes = 7168;

// Where row `row` starts in a buffer; `column` pixels further in.
constexpr int RowStart(int row, int column = 0) { return row * kRowBytes + column; }

// The status bar at the bottom: the bright ramp line, then eight rows of
// darker ramp with the status line and the progress box on them.
inline constexpr int kStatusBarRow = 191;
inline constexpr int kStatusTextRow = kStatusBarRow + 1;
inline constexpr int kStatusTextRows = kFrameRows - kStatusTextRow;  // 8

extern uint8_t* FrameBuffer;  // 320 x 200, the frame being composed
extern uint8_t* FireBuffer;   // 320 x 90 fire intensities
extern uint8_t* LogoBuffer;   // 320 x 90; rows 0 to 49 the prepared logo

extern uint16_t RowTable[kFrameRows + 1];   // RowStart(r)
extern uint8_t GlyphFont[kGlyphFontBytes];  // codes 32 to 255, 32 bytes each
extern uint16_t TextColour;                 // 0 to 15, set by colour codes

// RowTable, before anything is drawn.
void BuildRowTable();
