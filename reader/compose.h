// One complete reader frame in FrameBuffer.
#pragma once

#include <cstdint>

// Fire, info text, status bar, per-cent figure, progress box and the
// zoomed logo. Draws only; presents nothing.
void ComposeFrame();
// Scales the picture in the first sourceWidth x sourceHeight bytes of
// LogoBuffer into the rectangle (x0, y0)-(x1, y1); 0 is transparent.
void DrawZoomedLogo(int16_t sourceWidth, int16_t sourceHeight, int16_t x0, int16_t y0, int16_t x1,
                    int16_t y1);

// The ways the logo can be drawn, all giving the same bytes: plain C++ for
// any processor (and the browser), SSSE3 and AVX2 byte shuffles where the
// processor has them.
enum class LogoKernel { kPortable, kSsse3, kAvx2 };
bool LogoKernelAvailable(LogoKernel kernel);
// The kernel `DrawZoomedLogo` uses: the fastest available one.
LogoKernel FastestLogoKernel();
void DrawZoomedLogoWith(LogoKernel kernel, int16_t sourceWidth, int16_t sourceHeight, int16_t x0,
                        int16_t y0, int16_t x1, int16_t y1);
// The logo pulse: the inset runs 1, 2, 3, 4, 5, 4, ..., 0, 1, ...
void StepLogoPulse();
