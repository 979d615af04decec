// On Windows there is always a desktop, and SDL's renderer draws there
// (Direct3D, or its software renderer when no device can be had).
#include "hosts/window/display_probe.h"

bool ChooseVideoDriver(std::string&) { return true; }

bool RendererDraws() { return true; }
