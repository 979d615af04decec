#include "reader/compose.h"

#include <cstdint>
#include <cstring>

#include "draw/buffers.h"
#include "draw/content.h"
#include "draw/status_bar.h"
#include "draw/text.h"
#include "reader/effects.h"
#include "reader/state.h"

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

void DrawZoomedLogo(int16_t sourceWidth, int16_t sourceHeight, int16_t x0, int16_t y0, int16_t x1,
                    int16_t y1) {
  const int32_t width = x1 - x0 + 1;
  const int32_t stepX = sourceWidth * 65536 / width;
  const int32_t stepY = sourceHeight * 65536 / (y1 - y0 + 1);
  int32_t sy = (sourceHeight - 1) * 65536;
  int r = y1 + 2;
  // Drawn from the picture's bottom row upwards, two rows below y1.
  while ((sy >> 16) >= 0) {
    uint8_t* target = FrameBuffer + RowTable[r] + x0;
    const uint8_t* source = LogoBuffer + sourceWidth * (sy >> 16);
    uint32_t sx = 0;
    // Colour 0 lets the frame show through. Eight pixels are picked at a
    // time and laid over the frame with a mask of their non-zero bytes, so
    // that the lettering's edges cost no mispredicted branch.
    int32_t i = 0;
    for (; i + 8 <= width; i += 8) {
      uint64_t picked = 0;
      for (int k = 0; k < 8; ++k, sx += static_cast<uint32_t>(stepX))
        picked |= static_cast<uint64_t>(source[sx >> 16]) << (8 * k);
      constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
      const uint64_t high = (((picked & kLow7) + kLow7) | picked) & ~kLow7;  // top bit: non-zero
      const uint64_t opaque = (high >> 7) * 0xFF;
      uint64_t shown;
      std::memcpy(&shown, target + i, sizeof shown);
      shown = picked | (shown & ~opaque);
      std::memcpy(target + i, &shown, sizeof shown);
    }
    for (; i < width; ++i, sx += static_cast<uint32_t>(stepX)) {
      const uint8_t v = source[sx >> 16];
      if (v != 0) target[i] = v;
    }
    sy -= stepY;
    --r;
  }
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
