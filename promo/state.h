// The promo's program-wide state: zero at start, start-up sets the rest.
#pragma once

#include <cstdint>

inline constexpr int kTextureBytes = 1024;      // 32 x 32 texels
inline constexpr int kBackdropBytes = 59200;    // 185 rows of 320
inline constexpr int kBackdropShown = 58880;    // rows 0 to 183
inline constexpr int kFramesPerFadeStep = 2;
inline constexpr int kFadeSteps = 32;           // 64 frames a page

extern uint8_t Texture[kTextureBytes];
extern uint8_t* BackdropBuffer;

extern uint8_t Zoom;               // 2 to 150
extern int8_t ZoomStep;            // +1 or -1
extern uint8_t Angle;              // 256 steps a turn, wraps
extern int8_t AngleStep;           // +1 or -1
extern uint16_t OverlayRow;        // 0 to 54
extern bool OverlayMovingDown;
extern uint8_t PageIndex;          // 0 to 29
extern uint8_t PageColour;         // 1 or 2
extern uint16_t FadeStep;          // 0 to 31

// The texture origin handed to `DrawRotozoom` for the frame last drawn.
extern uint16_t UOrigin;
extern uint16_t VOrigin;
