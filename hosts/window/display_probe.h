// What the window's video needs to know before SDL starts it: whether there
// is a display at all, and whether SDL's renderer draws the picture (a
// graphics card's) or the processor does (display.h).
#pragma once

#include <string>

// Picks SDL's video driver for the display there is; false with one line
// in `error` when there is none.
bool ChooseVideoDriver(std::string& error);
// Whether SDL's renderer draws: SDL_RENDER_DRIVER is set, or the renderer
// is a graphics card's rather than a software rasteriser.
bool RendererDraws();
