// The rotating, zooming texture behind the promo, with the board's
// lettering drifting through it.
#pragma once

#include <cstdint>

// The per-pixel and per-row steps of the texture mapping for one frame.
struct RotozoomSteps {
  int16_t duX;
  int16_t dvX;
  int16_t duY;
  int16_t dvY;
};

// The texture point shown at column 159 of row 100 on every frame: the
// corner of texel (16, 16), the texture's centre.
inline constexpr uint16_t kOriginU = 0x8000;
inline constexpr uint16_t kOriginV = 0x1000;

RotozoomSteps ComputeRotozoomSteps(uint8_t angle, uint8_t zoom);
// Fills rows 0 to 183 of `BackdropBuffer` with `Texture` turned by `angle`
// and scaled by `zoom` so that column 159 of row 100 shows (uOrigin, vOrigin).
void DrawRotozoom(uint16_t uOrigin, uint16_t vOrigin, uint8_t angle, uint8_t zoom);

// The ways the rotozoom can be drawn, all giving the same bytes: plain C++
// for any processor, SSE2 on x86-64 and AVX2 where the processor has it.
enum class RotozoomKernel { kPortable, kSse2, kAvx2 };
bool RotozoomKernelAvailable(RotozoomKernel kernel);
// The kernel `DrawRotozoom` uses: the fastest available one.
RotozoomKernel FastestRotozoomKernel();
void DrawRotozoomWith(RotozoomKernel kernel, uint16_t uOrigin, uint16_t vOrigin, uint8_t angle,
                      uint8_t zoom);
// Moves zoom, angle and the overlay's row on by one frame.
void MoveBackdrop();
// Brightens the lettering of `OverlayMask` into `BackdropBuffer` at `OverlayRow`.
void ApplyOverlay();
// One frame: draw, move, overlay, present rows 0 to 183.
void BackdropFrame();
