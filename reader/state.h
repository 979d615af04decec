// The reader's program-wide state: zero at start, start-up sets the rest.
#pragma once

#include <cstdint>

inline constexpr int kFrameBytes = 64000;
inline constexpr int kFireBytes = 28800;
inline constexpr int kLogoBytes = 28800;
inline constexpr int kGlyphFontBytes = 7168;

extern uint8_t* FrameBuffer;  // 320 x 200, the frame being composed
extern uint8_t* FireBuffer;   // 320 x 90 fire intensities
extern uint8_t* LogoBuffer;   // 320 x 90; rows 0 to 49 the prepared logo

extern uint16_t RowTable[201];             // r * 320
extern uint8_t GlyphFont[kGlyphFontBytes];  // codes 32 to 255, 32 bytes each
extern uint8_t SavedPalette[768];

extern int16_t TopLine;      // 0 to 190
extern int16_t FineOffset;   // 0 to 8
extern int16_t ScrollSpeed;  // -8 to 8
extern uint8_t PageDownActive;
extern uint8_t PageUpActive;
extern uint8_t EndActive;
extern uint8_t HomeActive;
extern uint16_t PageDownTarget;
extern uint16_t PageUpTarget;
extern uint16_t LogoInset;     // 0 to 5
extern int16_t LogoInsetStep;  // +1 or -1
extern uint16_t FireTick;      // 0 to 2
extern uint16_t TextColour;    // 0 to 15
extern uint8_t DoneFlag;
