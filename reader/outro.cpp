#include "reader/outro.h"

#include <cstring>

#include "draw/buffers.h"
#include "draw/content.h"
#include "draw/text.h"
#include "machine/services.h"
#include "reader/compose.h"
#include "reader/effects.h"
#include "reader/state.h"

namespace {

// While burning out, the fire shows seven rows lower than while reading.
constexpr int kBurnFireTopRow = kFireTopRow + 7;
// Cleared before the burn: the text between the logo and the fire, and
// the status bar's last two rows.
constexpr int kTextTopRow = 43;
constexpr int kTextRows = 100;
constexpr int kStatusBottomRow = kFrameRows - 2;
// The burning logo is shown from the fire buffer: its rows 0 to 30 and 240
// pixels of row 31.
constexpr int kLogoBurnBytes = RowStart(31, 240);

// Every pixel of the status bar below 240 darkens to p * k / 32; text and
// the box frame (240 and up) stay.
void DarkenStatusBar(int k) {
  uint8_t* p = FrameBuffer + RowTable[kStatusTextRow];
  for (int i = 0; i < RowStart(kStatusTextRows); ++i)
    if (p[i] < 240) p[i] = static_cast<uint8_t>(p[i] * k / 32);
}


void BurnOut() {
  std::memset(FrameBuffer + RowStart(kTextTopRow), 0, RowStart(kTextRows));
  std::memset(FrameBuffer + RowStart(kStatusBottomRow), 0, RowStart(kFrameRows - kStatusBottomRow));
  // From the last cell of the last row shown on: no more seed below.
  const int unseen = RowStart(kFireRowsShown) - 1;
  std::memset(FireBuffer + unseen, 0, kFireBytes - unseen);
  for (int step = 0; step <= 64; ++step) {
    FireStep(false, kFireSeedStart);
    std::memcpy(FrameBuffer + RowStart(kBurnFireTopRow), FireBuffer, RowStart(kFireRowsShown));
    PresentFrame(FrameBuffer, kFrameBytes);
  }
}

void BurnLogo() {
  std::memcpy(FireBuffer, LogoBuffer, kFireBytes);
  std::memset(ScreenMemory, 0, kScreenBytes);
  for (int k = 31; k >= 0; --k) {
    ScalePalette(static_cast<uint8_t>(2 * k));
    FireStep(false, kFireBytes);
    PresentFrame(FireBuffer, kLogoBurnBytes);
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
      if (IsColourCode(b)) {
        TextColour = static_cast<uint16_t>(b - kFirstColourCode);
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
