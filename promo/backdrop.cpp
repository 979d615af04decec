#include "promo/backdrop.h"

#include "machine/services.h"
#include "promo/content.h"
#include "promo/sine_table.h"
#include "promo/state.h"

namespace {

constexpr int kRows = 184;
constexpr int kColumns = 320;
constexpr int kOverlayOffset = 960;  // the mask's first row lies on row 3 + OverlayRow
constexpr uint8_t kOverlayLift = 127;

// A signed product shifted right, rounding towards minus infinity, kept as
// a 16-bit two's-complement step.
int16_t Step(int zoom, int sine, int shift) {
  return static_cast<int16_t>((zoom * sine) >> shift);
}

}  // namespace

RotozoomSteps ComputeRotozoomSteps(uint8_t angle, uint8_t zoom) {
  int quarter = (angle + 64) & 255;
  return RotozoomSteps{
      Step(zoom, SineTable[angle + 64], 5),
      Step(zoom, SineTable[angle], 7),
      Step(zoom, SineTable[quarter + 64], 5),
      Step(zoom, SineTable[quarter], 7),
  };
}

void DrawRotozoom(uint16_t uOrigin, uint16_t vOrigin, uint8_t angle, uint8_t zoom) {
  RotozoomSteps steps = ComputeRotozoomSteps(angle, zoom);
  auto duX = static_cast<uint16_t>(steps.duX);
  auto dvX = static_cast<uint16_t>(steps.dvX);
  auto uRow = static_cast<uint16_t>(uOrigin - 160 * steps.duX - 100 * steps.duY);
  auto vRow = static_cast<uint16_t>(vOrigin - 160 * steps.dvX - 100 * steps.dvY);
  uint8_t* out = BackdropBuffer;
  // Each row goes in two passes: the texel indices first, a loop of plain
  // 16-bit additions that the compiler runs eight pixels at a time, then
  // the look-ups, one load and one store per pixel.
  alignas(32) uint16_t texels[kColumns];
  for (int y = 0; y < kRows; ++y) {
    uint16_t u = uRow;
    uint16_t v = vRow;
    for (int x = 0; x < kColumns; ++x) {
      u = static_cast<uint16_t>(u + duX);
      v = static_cast<uint16_t>(v + dvX);
      // 32 * texel row (v's bits 8 to 12) + texel column (u's top five bits)
      texels[x] = static_cast<uint16_t>(((v >> 3) & 0x3E0) | (u >> 11));
    }
    for (int x = 0; x < kColumns; ++x) out[x] = Texture[texels[x]];
    out += kColumns;
    uRow = static_cast<uint16_t>(uRow + steps.duY);
    vRow = static_cast<uint16_t>(vRow + steps.dvY);
  }
}

void MoveBackdrop() {
  Angle = static_cast<uint8_t>(Angle + AngleStep);
  Zoom = static_cast<uint8_t>(Zoom + ZoomStep);
  if (Zoom == 150 || Zoom == 2) {
    ZoomStep = static_cast<int8_t>(-ZoomStep);
    AngleStep = static_cast<int8_t>(-AngleStep);
  }
  if (OverlayMovingDown) {
    ++OverlayRow;
  } else {
    --OverlayRow;
  }
  if (OverlayRow == 54) OverlayMovingDown = false;
  if (OverlayRow == 0) OverlayMovingDown = true;
}

void ApplyOverlay() {
  uint8_t* out = BackdropBuffer + kOverlayOffset + kColumns * OverlayRow;
  // Texels are at most 67, so adding 127 never wraps.
  for (int i = 0; i < kOverlayCells; ++i)
    out[i] = static_cast<uint8_t>(out[i] + (OverlayMask[i] != 0 ? kOverlayLift : 0));
}

void BackdropFrame() {
  // One fixed origin: the texture turns and zooms about a single point, with
  // no drift between frames and no jump when a page starts. Its centre,
  // texel (16, 16), is as good a still point as any on a tiled texture.
  UOrigin = kOriginU;
  VOrigin = kOriginV;
  DrawRotozoom(UOrigin, VOrigin, Angle, Zoom);
  MoveBackdrop();
  ApplyOverlay();
  PresentFrame(BackdropBuffer, kBackdropShown);
}
