#include "compose.h"

#include <cstring>

#include "content.h"
#include "effects.h"
#include "state.h"
#include "text.h"

namespace {

// Rows 191 to 199 of the status bar: the ramps towards the middle.
struct StatusRamps {
  uint8_t line[320];        // row 191: 50 at the edges, 130 in the middle
  uint8_t background[320];  // rows 192 to 199: 0 at the edges, 80 in the middle
  StatusRamps() {
    for (int x = 0; x < 320; ++x) {
      int v = x <= 160 ? x / 2 : (320 - x) / 2;
      line[x] = static_cast<uint8_t>(v + 50);
      background[x] = static_cast<uint8_t>(v);
    }
  }
};
const StatusRamps kRamps;

void DrawStatusBar() {
  std::memcpy(FrameBuffer + RowTable[191], kRamps.line, 320);
  for (int y = 192; y <= 199; ++y) std::memcpy(FrameBuffer + RowTable[y], kRamps.background, 320);
  DrawColourLine(20, 192, StatusLine);

  int percent = TopLine * 100 / 189;
  uint8_t figure[8];
  uint8_t digits[3];
  int d = 0;
  do {
    digits[d++] = static_cast<uint8_t>('0' + percent % 10);
    percent /= 10;
  } while (percent != 0);
  figure[0] = static_cast<uint8_t>(d + 3);
  figure[1] = 0xE0 + 15;
  for (int i = 0; i < d; ++i) figure[2 + i] = digits[d - 1 - i];
  figure[2 + d] = 0xE0 + 3;
  figure[3 + d] = '%';
  DrawColourLine(static_cast<int16_t>(313 - 4 * d), 192, figure);

  int filled = (TopLine * 100 / 189) / 2;
  for (int y = 193; y <= 197; ++y) {
    uint8_t* row = FrameBuffer + RowTable[y];
    row[249] = 241;
    row[300] = 241;
    std::memset(row + 250, (y - 193) * 4, 50);
    std::memset(row + 250, (y - 193) * 4 + 100, static_cast<size_t>(filled));
  }
  std::memset(FrameBuffer + RowTable[192] + 249, 241, 52);
  std::memset(FrameBuffer + RowTable[198] + 249, 241, 52);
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
    for (int32_t i = 0; i < width; ++i, sx += static_cast<uint32_t>(stepX)) {
      uint8_t v = source[sx >> 16];
      if (v != 0) target[i] = v;
    }
    sy -= stepY;
    --r;
  }
}

void ComposeFrame() {
  if (++FireTick == 3) {
    FireTick = 0;
    FireStep(true, 28486);
  }
  std::memcpy(FrameBuffer + 32960, FireBuffer, 28160);
  std::memset(FrameBuffer, 0, 33600);

  for (int slot = 1; slot <= 23; ++slot) {
    int n = slot + TopLine;
    if (n < kFirstInfoLine || n > kLastInfoLine) continue;
    const uint8_t* line = InfoLines[n - kFirstInfoLine];
    if (line[0] != 0) DrawColourLine(0, static_cast<int16_t>(8 * slot - FineOffset + 5), line);
  }
  DrawStatusBar();

  auto inset = static_cast<int16_t>(LogoInset);
  DrawZoomedLogo(320, 50, inset, inset, static_cast<int16_t>(320 - inset),
                 static_cast<int16_t>(50 - inset));
  std::memset(FrameBuffer, 0, 2140);
}
