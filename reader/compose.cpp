#include "reader/compose.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "draw/buffers.h"
#include "draw/content.h"
#include "draw/status_bar.h"
#include "draw/text.h"
#include "reader/effects.h"
#include "reader/state.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LOGO_X86 1
#include <immintrin.h>
#else
#define LOGO_X86 0
#endif

namespace {

// The frame from the top: the logo over rows 0 to 50, the info text in 23
// slots of 8 rows, the fire's rows 0 to 87 behind the text from row 103 to
// the status bar, and the status bar on rows 191 to 199.
// Everything above the fire's third row is cleared before the text goes on.
constexpr int kClearedRows = kFireTopRow + 2;
// After the logo: rows 0 to 5 and the first 220 pixels of row 6 cleared.
constexpr int16_t kLogoRows = 50;
constexpr int kLogoCutBytes = RowStart(6, 220);
// The progress box: columns 249 to 300 of rows 192 to 198.
constexpr int kBoxLeft = 249;
constexpr int kBoxRight = 300;
constexpr int kBoxTop = kStatusTextRow;
constexpr int kBoxBottom = kBoxTop + 6;

void DrawProgress() {
  int percent = TopLine * 100 / 189;
  uint8_t figure[8];
  uint8_t digits[3];
  int d = 0;
  do {
    digits[d++] = static_cast<uint8_t>('0' + percent % 10);
    percent /= 10;
  } while (percent != 0);
  figure[0] = static_cast<uint8_t>(d + 3);
  figure[1] = ColourCode(15);
  for (int i = 0; i < d; ++i) figure[2 + i] = digits[d - 1 - i];
  figure[2 + d] = ColourCode(3);
  figure[3 + d] = '%';
  DrawColourLine(static_cast<int16_t>(313 - 4 * d), kStatusTextRow, figure);

  int filled = (TopLine * 100 / 189) / 2;
  for (int y = kBoxTop + 1; y < kBoxBottom; ++y) {
    uint8_t* row = FrameBuffer + RowTable[y];
    row[kBoxLeft] = 241;
    row[kBoxRight] = 241;
    std::memset(row + kBoxLeft + 1, (y - kBoxTop - 1) * 4, kBoxRight - kBoxLeft - 1);
    std::memset(row + kBoxLeft + 1, (y - kBoxTop - 1) * 4 + 100, static_cast<size_t>(filled));
  }
  std::memset(FrameBuffer + RowTable[kBoxTop] + kBoxLeft, 241, kBoxRight - kBoxLeft + 1);
  std::memset(FrameBuffer + RowTable[kBoxBottom] + kBoxLeft, 241, kBoxRight - kBoxLeft + 1);
}

}  // namespace

void StepLogoPulse() {
  LogoInset = static_cast<uint16_t>(LogoInset + LogoInsetStep);
  if (LogoInset == 0 || LogoInset >= 5) LogoInsetStep = static_cast<int16_t>(-LogoInsetStep);
}

namespace {

// Colour 0 lets the frame show through. Pixels from `i` on are picked
// eight at a time and laid over the frame with a mask of their non-zero
// bytes, so that the lettering's edges cost no mispredicted branch; `sx`
// is the source position of pixel `i`.
void LogoRowPortable(uint8_t* target, const uint8_t* source, int32_t i, int32_t width, uint32_t sx,
                     uint32_t stepX) {
  for (; i + 8 <= width; i += 8) {
    uint64_t picked = 0;
    for (int k = 0; k < 8; ++k, sx += stepX)
      picked |= static_cast<uint64_t>(source[sx >> 16]) << (8 * k);
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t high = (((picked & kLow7) + kLow7) | picked) & ~kLow7;  // top bit: non-zero
    const uint64_t opaque = (high >> 7) * 0xFF;
    uint64_t shown;
    std::memcpy(&shown, target + i, sizeof shown);
    shown = picked | (shown & ~opaque);
    std::memcpy(target + i, &shown, sizeof shown);
  }
  for (; i < width; ++i, sx += stepX) {
    const uint8_t v = source[sx >> 16];
    if (v != 0) target[i] = v;
  }
}

// The rows, from the picture's bottom row upwards, two rows below y1.
struct LogoRows {
  int32_t width;
  uint32_t stepX;
  int32_t stepY;
  int32_t sy;
  int r;
};

LogoRows FirstLogoRow(int16_t sourceWidth, int16_t sourceHeight, int16_t x0, int16_t y0, int16_t x1,
                      int16_t y1) {
  const int32_t width = x1 - x0 + 1;
  return LogoRows{width, static_cast<uint32_t>(sourceWidth * 65536 / width),
                  sourceHeight * 65536 / (y1 - y0 + 1), (sourceHeight - 1) * 65536, y1 + 2};
}

void DrawLogoPortable(int16_t sourceWidth, int16_t sourceHeight, int16_t x0, int16_t y0, int16_t x1,
                      int16_t y1) {
  LogoRows rows = FirstLogoRow(sourceWidth, sourceHeight, x0, y0, x1, y1);
  for (; (rows.sy >> 16) >= 0; rows.sy -= rows.stepY, --rows.r)
    LogoRowPortable(FrameBuffer + RowTable[rows.r] + x0, LogoBuffer + sourceWidth * (rows.sy >> 16),
                    0, rows.width, 0, rows.stepX);
}

#if LOGO_X86
// Every row samples the same columns, so each block of 16 pixels takes its
// bytes from one 32-byte window of the source row with two byte shuffles,
// whose controls are worked out once a call: a control byte with its top
// bit set gives 0, so each shuffle fills only the pixels of its half.
constexpr int kMaxLogoBlocks = 64;  // 1024 pixels
struct LogoWindows {
  int blocks;  // whole blocks of 16 pixels
  int32_t base[kMaxLogoBlocks];
  alignas(32) uint8_t first[kMaxLogoBlocks][16];
  alignas(32) uint8_t second[kMaxLogoBlocks][16];
};

// False when the windows cannot cover the blocks (a picture under 32
// pixels wide, one shrunk to less than half, or a very wide rectangle):
// those go the portable way.
bool PlanLogoWindows(int16_t sourceWidth, const LogoRows& rows, LogoWindows* plan) {
  plan->blocks = rows.width / 16;
  if (sourceWidth < 32 || plan->blocks > kMaxLogoBlocks) return false;
  uint32_t sx = 0;
  for (int b = 0; b < plan->blocks; ++b) {
    uint32_t columns[16];
    for (int k = 0; k < 16; ++k, sx += rows.stepX) columns[k] = sx >> 16;
    // the window stays inside the source row
    const int32_t base = std::min<int32_t>(static_cast<int32_t>(columns[0]), sourceWidth - 32);
    if (static_cast<int32_t>(columns[15]) - base > 31) return false;
    plan->base[b] = base;
    for (int k = 0; k < 16; ++k) {
      const int32_t at = static_cast<int32_t>(columns[k]) - base;
      plan->first[b][k] = static_cast<uint8_t>(at < 16 ? at : 0x80);
      plan->second[b][k] = static_cast<uint8_t>(at >= 16 ? at - 16 : 0x80);
    }
  }
  return true;
}

__attribute__((target("ssse3"))) inline void LogoBlockSsse3(uint8_t* target, const uint8_t* source,
                                                            const LogoWindows& plan, int b) {
  const uint8_t* window = source + plan.base[b];
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + 16));
  const __m128i picked = _mm_or_si128(
      _mm_shuffle_epi8(low, _mm_load_si128(reinterpret_cast<const __m128i*>(plan.first[b]))),
      _mm_shuffle_epi8(high, _mm_load_si128(reinterpret_cast<const __m128i*>(plan.second[b]))));
  const __m128i clear = _mm_cmpeq_epi8(picked, _mm_setzero_si128());
  auto* out = reinterpret_cast<__m128i*>(target + 16 * b);
  _mm_storeu_si128(out, _mm_or_si128(picked, _mm_and_si128(clear, _mm_loadu_si128(out))));
}

__attribute__((target("ssse3"))) void DrawLogoSsse3(int16_t sourceWidth, int16_t sourceHeight,
                                                    int16_t x0, int16_t y0, int16_t x1,
                                                    int16_t y1) {
  LogoRows rows = FirstLogoRow(sourceWidth, sourceHeight, x0, y0, x1, y1);
  LogoWindows plan;
  if (!PlanLogoWindows(sourceWidth, rows, &plan)) {
    DrawLogoPortable(sourceWidth, sourceHeight, x0, y0, x1, y1);
    return;
  }
  const int32_t done = 16 * plan.blocks;
  for (; (rows.sy >> 16) >= 0; rows.sy -= rows.stepY, --rows.r) {
    uint8_t* target = FrameBuffer + RowTable[rows.r] + x0;
    const uint8_t* source = LogoBuffer + sourceWidth * (rows.sy >> 16);
    for (int b = 0; b < plan.blocks; ++b) LogoBlockSsse3(target, source, plan, b);
    LogoRowPortable(target, source, done, rows.width, static_cast<uint32_t>(done) * rows.stepX,
                    rows.stepX);
  }
}

// Two blocks at a time, one in each 128-bit half: the shuffles work within
// the halves, so each half has a window of its own.
__attribute__((target("avx2"))) void DrawLogoAvx2(int16_t sourceWidth, int16_t sourceHeight,
                                                  int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  LogoRows rows = FirstLogoRow(sourceWidth, sourceHeight, x0, y0, x1, y1);
  LogoWindows plan;
  if (!PlanLogoWindows(sourceWidth, rows, &plan)) {
    DrawLogoPortable(sourceWidth, sourceHeight, x0, y0, x1, y1);
    return;
  }
  const int32_t done = 16 * plan.blocks;
  for (; (rows.sy >> 16) >= 0; rows.sy -= rows.stepY, --rows.r) {
    uint8_t* target = FrameBuffer + RowTable[rows.r] + x0;
    const uint8_t* source = LogoBuffer + sourceWidth * (rows.sy >> 16);
    int b = 0;
    for (; b + 2 <= plan.blocks; b += 2) {
      const uint8_t* left = source + plan.base[b];
      const uint8_t* right = source + plan.base[b + 1];
      const __m256i low = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(left))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(right)), 1);
      const __m256i high = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(left + 16))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + 16)), 1);
      const __m256i picked = _mm256_or_si256(
          _mm256_shuffle_epi8(low,
                              _mm256_load_si256(reinterpret_cast<const __m256i*>(plan.first[b]))),
          _mm256_shuffle_epi8(high,
                              _mm256_load_si256(reinterpret_cast<const __m256i*>(plan.second[b]))));
      const __m256i clear = _mm256_cmpeq_epi8(picked, _mm256_setzero_si256());
      auto* out = reinterpret_cast<__m256i*>(target + 16 * b);
      _mm256_storeu_si256(
          out, _mm256_or_si256(picked, _mm256_and_si256(clear, _mm256_loadu_si256(out))));
    }
    if (b < plan.blocks) LogoBlockSsse3(target, source, plan, b);
    LogoRowPortable(target, source, done, rows.width, static_cast<uint32_t>(done) * rows.stepX,
                    rows.stepX);
  }
}
#endif

}  // namespace

bool LogoKernelAvailable(LogoKernel kernel) {
  switch (kernel) {
    case LogoKernel::kPortable:
      return true;
#if LOGO_X86
    case LogoKernel::kSsse3:
      return __builtin_cpu_supports("ssse3");
    case LogoKernel::kAvx2:
      return __builtin_cpu_supports("avx2");
#else
    case LogoKernel::kSsse3:
    case LogoKernel::kAvx2:
      return false;
#endif
  }
  return false;
}

LogoKernel FastestLogoKernel() {
  static const LogoKernel fastest = [] {
    if (LogoKernelAvailable(LogoKernel::kAvx2)) return LogoKernel::kAvx2;
    if (LogoKernelAvailable(LogoKernel::kSsse3)) return LogoKernel::kSsse3;
    return LogoKernel::kPortable;
  }();
  return fastest;
}

void DrawZoomedLogoWith(LogoKernel kernel, int16_t sourceWidth, int16_t sourceHeight, int16_t x0,
                        int16_t y0, int16_t x1, int16_t y1) {
  switch (kernel) {
#if LOGO_X86
    case LogoKernel::kAvx2:
      DrawLogoAvx2(sourceWidth, sourceHeight, x0, y0, x1, y1);
      return;
    case LogoKernel::kSsse3:
      DrawLogoSsse3(sourceWidth, sourceHeight, x0, y0, x1, y1);
      return;
#else
    case LogoKernel::kAvx2:
    case LogoKernel::kSsse3:
#endif
    case LogoKernel::kPortable:
      DrawLogoPortable(sourceWidth, sourceHeight, x0, y0, x1, y1);
      return;
  }
}

void DrawZoomedLogo(int16_t sourceWidth, int16_t sourceHeight, int16_t x0, int16_t y0, int16_t x1,
                    int16_t y1) {
  DrawZoomedLogoWith(FastestLogoKernel(), sourceWidth, sourceHeight, x0, y0, x1, y1);
}

void ComposeFrame() {
  if (++FireTick == 3) {
    FireTick = 0;
    FireStep(true, kFireSeedStart);
  }
  std::memcpy(FrameBuffer + RowStart(kFireTopRow), FireBuffer, RowStart(kFireRowsShown));
  std::memset(FrameBuffer, 0, RowStart(kClearedRows));

  for (int slot = 1; slot <= 23; ++slot) {
    int n = slot + TopLine;
    if (n < kFirstInfoLine || n > kLastInfoLine) continue;
    const uint8_t* line = InfoLines[n - kFirstInfoLine];
    if (line[0] != 0) DrawColourLine(0, static_cast<int16_t>(8 * slot - FineOffset + 5), line);
  }
  DrawStatusBar();
  DrawProgress();

  auto inset = static_cast<int16_t>(LogoInset);
  DrawZoomedLogo(kRowBytes, kLogoRows, inset, inset, static_cast<int16_t>(kRowBytes - inset),
                 static_cast<int16_t>(kLogoRows - inset));
  std::memset(FrameBuffer, 0, kLogoCutBytes);
}
