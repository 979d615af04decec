// The reader's program-wide state: zero at start, start-up sets the rest.
#pragma once

#include <cstdint>

#include "draw/buffers.h"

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
