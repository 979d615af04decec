#include "outro.h"

#include <cstring>

#include "compose.h"
#include "content.h"
#include "effects.h"
#include "services.h"
#include "state.h"

namespace {

// Every pixel of the status bar below 240 darkens to p * k / 32; text and
// the box frame (240 and up) stay.
void DarkenStatusBar(int k) {
  uint8_t* p = FrameBuffer + RowTable[192];
  for (int i = 0; i < 8 * 320; ++i)
    if (p[i] < 240) p[i] = static_cast<uint8_t>(p[i] * k / 32);
}


void BurnOut() {
  std::memset(FrameBuffer + 13760, 0, 32000);
  std::memset(FrameBuffer + 63360, 0, 640);
  std::memset(FireBuffer + 28159, 0, kFireBytes - 28159);
  for (int step = 0; step <= 64; ++step) {
    FireStep(false, 28486);
    // seven rows lower than while reading
    std::memcpy(FrameBuffer + 35200, FireBuffer, 28160);
    PresentFrame(FrameBuffer, kFrameBytes);
  }
}

void BurnLogo() {
  std::memcpy(FireBuffer, LogoBuffer, kFireBytes);
  std::memset(ScreenMemory, 0, kScreenBytes);
  for (int k = 31; k >= 0; --k) {
    ScalePalette(static_cast<uint8_t>(2 * k));
    FireStep(false, 28800);
    PresentFrame(FireBuffer, 10160);
  }
}

}  // namespace

void DissolveFrame(int k) {
  // The glyphs lose their pixels position by position from the bottom right.
  for (int code = 33; code <= 255; ++code) GlyphFont[(code - 32) * 32 + k] = 0;
  ComposeFrame();
  DarkenStatusBar(k);
  PresentFrame(FrameBuffer, kFrameBytes);
}

void RunOutro() {
  for (int k = 31; k >= 0; --k) DissolveFrame(k);
  BurnOut();
  BurnLogo();
}

void ShowEndScreen() {
  for (int r = 1; r <= kEndLineCount; ++r) {
    const uint8_t* record = EndLines[r - 1];
    int column = 0;
    for (int i = 1; i <= record[0]; ++i) {
      uint8_t b = record[i];
      if (b >= 224 && b <= 239) {
        TextColour = static_cast<uint16_t>(b - 224);
      } else {
        WriteTextCell(r - 1, column++, b, static_cast<uint8_t>(TextColour));
      }
    }
  }
  SetCursorPosition(10, 0);
  for (int f = 1; f <= 63; ++f) {
    ScalePalette(static_cast<uint8_t>(f));
    WaitMilliseconds(20);
  }
}
