/*
 * Defines the reader's scroll, glide, logo and fire state, all zero at start; SavedPalette holds
 * 256 three-byte entries.
 */
#include "reader/state.h"

uint8_t SavedPalette[768];

int16_t TopLine = 0;
int16_t FineOffset = 0;
int16_t ScrollSpeed = 0;
uint8_t PageDownActive = 0;
uint8_t PageUpActive = 0;
uint8_t EndActive = 0;
uint8_t HomeActive = 0;
uint16_t PageDownTarget = 0;
uint16_t PageUpTarget = 0;
uint16_t LogoInset = 0;
int16_t LogoInsetStep = 0;
uint16_t FireTick = 0;
