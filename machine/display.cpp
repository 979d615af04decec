/*
 * The storage for the shown 320x200 picture that the header declares.
 */
#include "machine/display.h"

uint8_t ScreenMemory[kScreenBytes];
