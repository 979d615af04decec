#include "promo/run_promo.h"

#include <cstdio>

#include "audio/music.h"
#include "machine/program.h"
#include "machine/exit_status.h"
#include "machine/scan_codes.h"
#include "machine/services.h"
#include "promo/backdrop.h"
#include "promo/content.h"
#include "promo/palette.h"
#include "promo/sine_table.h"
#include "promo/song.h"
#include "promo/state.h"
#include "promo/text_pages.h"
#include "promo/texture.h"
#include "promo/trace_fields.h"
#include "settings/home_board.h"

const char kClosingLine[] =
    " = Intro Coded By Quill Morrow/Vdl           Special Optimized By KeVaNo/Vdl =";
const char kCallLine[] = "   Now Call NoRtHeRn StAtIoN ";

namespace {

constexpr int kSeparatorStart = 58880;  // row 184
constexpr int kSeparatorEnd = 59200;
constexpr uint8_t kSeparatorColour = 255;

void DrawSeparator() {
  for (int offset = kSeparatorStart; offset < kSeparatorEnd; ++offset)
    ScreenMemory[offset] = kSeparatorColour;
}

int Leave() {
  DrawSeparator();
  // The last frame stays up while the music fades; without a card there is
  // nothing to wait for.
  if (DetectSoundCard() != kNoSoundCard) {
    FadeMusic();
    WaitMilliseconds(2000);
    StopMusic();
  }
  SetDisplayMode(kTextMode);
  std::printf("%s\r\n%s%s\r\n", kClosingLine, kCallLine, kHomeBoardNumber);
  (void)std::fflush(stdout);  // the terminal's text: a failure has nowhere to go
  return kExitNormal;
}

void StartUp() {
  OverlayRow = 25;
  FillTexture();
  BuildSineTable();
}

void RunPage() {
  auto previous = static_cast<uint8_t>(3 - PageColour);
  RecolourBand(PageColour, previous);
  DrawPageText(PageColour, previous, &PromoLines[PageIndex * kPromoLineBytes]);
}

}  // namespace

int TakePromoWorkAreas() {
  BackdropBuffer = ObtainMemory(kBackdropBytes);
  if (BackdropBuffer != nullptr) return -1;
  // The run-time's heap overflow report, still in text mode.
  std::fprintf(stderr, "Runtime error 203 at 0000:01A7.\n");
  return kExitOutOfMemory;
}

int RunPromo() {
  StartUp();
  // Taken before the host showed anything; a run without a host of its
  // own (a test) takes it here.
  if (BackdropBuffer == nullptr) {
    const int status = TakePromoWorkAreas();
    if (status >= 0) return status;
  }
  SetDisplayMode(kGraphicsMode);
  SetUpPalette();
  PageColour = 1;
  AngleStep = 1;
  Zoom = 127;
  ZoomStep = -1;
  OverlayMovingDown = true;
  if (DetectSoundCard() != kNoSoundCard) StartSong(PromoSong, sizeof PromoSong);

  for (;;) {
    RunPage();
    for (FadeStep = 0; FadeStep < kFadeSteps; ++FadeStep) {
      for (int repeat = 0; repeat < kFramesPerFadeStep; ++repeat) {
        BackdropFrame();
        if (PollScanCode() == kScanEscape) return Leave();
        DrawSeparator();
        SetFadeEntries(PageColour, FadeStep);
      }
    }
    PageColour = static_cast<uint8_t>(3 - PageColour);
    PageIndex = static_cast<uint8_t>((PageIndex + 1) % kPromoLineCount);
  }
}
