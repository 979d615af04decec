/*
 * Static storage, so every value starts at zero and BackdropBuffer at null.
 */
#include "promo/state.h"

uint8_t Texture[kTextureBytes];
uint8_t* BackdropBuffer;

uint8_t Zoom;
int8_t ZoomStep;
uint8_t Angle;
int8_t AngleStep;
uint16_t OverlayRow;
bool OverlayMovingDown;
uint8_t PageIndex;
uint8_t PageColour;
uint16_t FadeStep;

uint16_t UOrigin;
uint16_t VOrigin;
