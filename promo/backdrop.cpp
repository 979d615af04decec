#include "promo/backdrop.h"

#include <cstring>

#include "machine/services.h"
#include "promo/content.h"
#include "promo/sine_table.h"
#include "promo/state.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ROTOZOOM_X86 1
#include <immintrin.h>
#else
#define ROTOZOOM_X86 0
#endif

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

namespace {

// Where the first texel of each row starts: the steps from column 159 of
// row 100 back to column -1 of row 0, since every kernel steps before it
// samples.
struct RowStart {
  uint16_t u;
  uint16_t v;
};

RowStart FirstRow(uint16_t uOrigin, uint16_t vOrigin, const RotozoomSteps& steps) {
  return RowStart{static_cast<uint16_t>(uOrigin - 160 * steps.duX - 100 * steps.duY),
                  static_cast<uint16_t>(vOrigin - 160 * steps.dvX - 100 * steps.dvY)};
}

// Any processor: each row in two passes, the texel indices first, a loop
// of plain 16-bit additions that a compiler can vectorise, then the
// look-ups. The row of indices sits on the stack, and how fast its loads
// go can hang on where that lies against the output.
void DrawPortable(uint16_t uOrigin, uint16_t vOrigin, const RotozoomSteps& steps) {
  auto duX = static_cast<uint16_t>(steps.duX);
  auto dvX = static_cast<uint16_t>(steps.dvX);
  RowStart row = FirstRow(uOrigin, vOrigin, steps);
  uint8_t* out = BackdropBuffer;
  alignas(32) uint16_t texels[kColumns];
  for (int y = 0; y < kRows; ++y) {
    uint16_t u = row.u;
    uint16_t v = row.v;
    for (int x = 0; x < kColumns; ++x) {
      u = static_cast<uint16_t>(u + duX);
      v = static_cast<uint16_t>(v + dvX);
      // 32 * texel row (v's bits 8 to 12) + texel column (u's top five bits)
      texels[x] = static_cast<uint16_t>(((v >> 3) & 0x3E0) | (u >> 11));
    }
    for (int x = 0; x < kColumns; ++x) out[x] = Texture[texels[x]];
    out += kColumns;
    row.u = static_cast<uint16_t>(row.u + steps.duY);
    row.v = static_cast<uint16_t>(row.v + steps.dvY);
  }
}

#if ROTOZOOM_X86
// Eight pixels at a time, fused: the indices never leave the registers,
// so no load of them can be held up behind the row's stores, wherever the
// stack, the heap and the texture lie. Two 64-bit moves carry four
// indices each to the look-ups.
void DrawSse2(uint16_t uOrigin, uint16_t vOrigin, const RotozoomSteps& steps) {
  RowStart row = FirstRow(uOrigin, vOrigin, steps);
  alignas(16) int16_t uLanes[8];
  alignas(16) int16_t vLanes[8];
  for (int k = 0; k < 8; ++k) {
    uLanes[k] = static_cast<int16_t>((k + 1) * steps.duX);
    vLanes[k] = static_cast<int16_t>((k + 1) * steps.dvX);
  }
  const __m128i uFirst = _mm_load_si128(reinterpret_cast<const __m128i*>(uLanes));
  const __m128i vFirst = _mm_load_si128(reinterpret_cast<const __m128i*>(vLanes));
  const __m128i uEight = _mm_set1_epi16(static_cast<int16_t>(8 * steps.duX));
  const __m128i vEight = _mm_set1_epi16(static_cast<int16_t>(8 * steps.dvX));
  const __m128i rowBits = _mm_set1_epi16(0x3E0);
  uint8_t* out = BackdropBuffer;
  for (int y = 0; y < kRows; ++y) {
    __m128i u = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(row.u)), uFirst);
    __m128i v = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(row.v)), vFirst);
    for (int x = 0; x < kColumns; x += 8) {
      __m128i texels =
          _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 3), rowBits), _mm_srli_epi16(u, 11));
      u = _mm_add_epi16(u, uEight);
      v = _mm_add_epi16(v, vEight);
      auto low = static_cast<uint64_t>(_mm_cvtsi128_si64(texels));
      auto high = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(texels, texels)));
      // Written out: a loop here is left rolled at -O2, and its shifts by a
      // count in a register cost more than the look-ups.
      out[x] = Texture[low & 0xFFFF];
      out[x + 1] = Texture[(low >> 16) & 0xFFFF];
      out[x + 2] = Texture[(low >> 32) & 0xFFFF];
      out[x + 3] = Texture[low >> 48];
      out[x + 4] = Texture[high & 0xFFFF];
      out[x + 5] = Texture[(high >> 16) & 0xFFFF];
      out[x + 6] = Texture[(high >> 32) & 0xFFFF];
      out[x + 7] = Texture[high >> 48];
    }
    out += kColumns;
    row.u = static_cast<uint16_t>(row.u + steps.duY);
    row.v = static_cast<uint16_t>(row.v + steps.dvY);
  }
}

// The texture with room after it for a four-byte gather at its last texel.
alignas(64) uint8_t GatherTexture[kTextureBytes + 4];

// Sixteen pixels at a time: the indices in one register, the texels fetched
// by two gathers of eight and narrowed to bytes, one 16-byte store.
__attribute__((target("avx2"))) void DrawAvx2(uint16_t uOrigin, uint16_t vOrigin,
                                              const RotozoomSteps& steps) {
  std::memcpy(GatherTexture, Texture, kTextureBytes);
  RowStart row = FirstRow(uOrigin, vOrigin, steps);
  alignas(32) int16_t uLanes[16];
  alignas(32) int16_t vLanes[16];
  for (int k = 0; k < 16; ++k) {
    uLanes[k] = static_cast<int16_t>((k + 1) * steps.duX);
    vLanes[k] = static_cast<int16_t>((k + 1) * steps.dvX);
  }
  const __m256i uFirst = _mm256_load_si256(reinterpret_cast<const __m256i*>(uLanes));
  const __m256i vFirst = _mm256_load_si256(reinterpret_cast<const __m256i*>(vLanes));
  const __m256i uSixteen = _mm256_set1_epi16(static_cast<int16_t>(16 * steps.duX));
  const __m256i vSixteen = _mm256_set1_epi16(static_cast<int16_t>(16 * steps.dvX));
  const __m256i rowBits = _mm256_set1_epi16(0x3E0);
  const __m256i lowByte = _mm256_set1_epi32(0xFF);
  const auto* texture = reinterpret_cast<const int*>(GatherTexture);
  uint8_t* out = BackdropBuffer;
  for (int y = 0; y < kRows; ++y) {
    __m256i u = _mm256_add_epi16(_mm256_set1_epi16(static_cast<int16_t>(row.u)), uFirst);
    __m256i v = _mm256_add_epi16(_mm256_set1_epi16(static_cast<int16_t>(row.v)), vFirst);
    for (int x = 0; x < kColumns; x += 16) {
      __m256i texels = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(v, 3), rowBits),
                                       _mm256_srli_epi16(u, 11));
      u = _mm256_add_epi16(u, uSixteen);
      v = _mm256_add_epi16(v, vSixteen);
      __m256i first = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(texels));
      __m256i second = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(texels, 1));
      first = _mm256_and_si256(_mm256_i32gather_epi32(texture, first, 1), lowByte);
      second = _mm256_and_si256(_mm256_i32gather_epi32(texture, second, 1), lowByte);
      // The packs work within 128-bit halves: 0-3 8-11 4-7 12-15, put in order.
      __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(first, second), 0xD8);
      __m128i bytes =
          _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), bytes);
    }
    out += kColumns;
    row.u = static_cast<uint16_t>(row.u + steps.duY);
    row.v = static_cast<uint16_t>(row.v + steps.dvY);
  }
}
#endif

}  // namespace

bool RotozoomKernelAvailable(RotozoomKernel kernel) {
  switch (kernel) {
    case RotozoomKernel::kPortable:
      return true;
#if ROTOZOOM_X86
    case RotozoomKernel::kSse2:
      return true;
    case RotozoomKernel::kAvx2:
      return __builtin_cpu_supports("avx2");
#else
    case RotozoomKernel::kSse2:
    case RotozoomKernel::kAvx2:
      return false;
#endif
  }
  return false;
}

RotozoomKernel FastestRotozoomKernel() {
  static const RotozoomKernel fastest = [] {
    if (RotozoomKernelAvailable(RotozoomKernel::kAvx2)) return RotozoomKernel::kAvx2;
    if (RotozoomKernelAvailable(RotozoomKernel::kSse2)) return RotozoomKernel::kSse2;
    return RotozoomKernel::kPortable;
  }();
  return fastest;
}

void DrawRotozoomWith(RotozoomKernel kernel, uint16_t uOrigin, uint16_t vOrigin, uint8_t angle,
                      uint8_t zoom) {
  RotozoomSteps steps = ComputeRotozoomSteps(angle, zoom);
  switch (kernel) {
#if ROTOZOOM_X86
    case RotozoomKernel::kAvx2:
      DrawAvx2(uOrigin, vOrigin, steps);
      return;
    case RotozoomKernel::kSse2:
      DrawSse2(uOrigin, vOrigin, steps);
      return;
#else
    case RotozoomKernel::kAvx2:
    case RotozoomKernel::kSse2:
#endif
    case RotozoomKernel::kPortable:
      DrawPortable(uOrigin, vOrigin, steps);
      return;
  }
}

void DrawRotozoom(uint16_t uOrigin, uint16_t vOrigin, uint8_t angle, uint8_t zoom) {
  DrawRotozoomWith(FastestRotozoomKernel(), uOrigin, vOrigin, angle, zoom);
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
