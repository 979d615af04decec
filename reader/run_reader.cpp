#include "run_reader.h"

#include <cstdio>
#include <cstring>

#include "compose.h"
#include "content.h"
#include "effects.h"
#include "frame_step.h"
#include "music.h"
#include "outro.h"
#include "scan_codes.h"
#include "services.h"
#include "song.h"
#include "state.h"
#include "text.h"

namespace {

// Takes the three work areas; false when the heap cannot give them.
bool ObtainWorkAreas() {
  FrameBuffer = ObtainMemory(kFrameBytes);
  if (FrameBuffer == nullptr) return false;
  FireBuffer = ObtainMemory(kFireBytes);
  if (FireBuffer == nullptr) return false;
  LogoBuffer = ObtainMemory(kLogoBytes);
  return LogoBuffer != nullptr;
}

void BlackPalette() {
  for (int e = 0; e < 256; ++e) SetPaletteEntry(static_cast<uint8_t>(e), 0, 0, 0);
}

}  // namespace

// The lettering dragged upwards by one fire pass into soft flame tails.
void PrepareLogo() {
  std::memset(LogoBuffer, 0, kLogoBytes);
  std::memcpy(LogoBuffer + 3200, LetteringPicture, sizeof LetteringPicture);
  std::memcpy(FireBuffer, LogoBuffer, 20800);
  FireStep(false, 13706);
  std::memcpy(LogoBuffer, FireBuffer, 14607);
  std::memset(FireBuffer, 0, kFireBytes);
}

int WriteReaderTrace(char* out, int capacity) {
  return std::snprintf(out, static_cast<size_t>(capacity),
                       "TopLine=%d FineOffset=%d ScrollSpeed=%d PageDownActive=%d PageUpActive=%d "
                       "EndActive=%d HomeActive=%d LogoInset=%u LogoInsetStep=%d FireTick=%u "
                       "TextColour=%u",
                       TopLine, FineOffset, ScrollSpeed, PageDownActive, PageUpActive, EndActive,
                       HomeActive, LogoInset, LogoInsetStep, FireTick, TextColour);
}

int TakeReaderWorkAreas() {
  if (ObtainWorkAreas()) return -1;
  std::fprintf(stderr, "Runtime error 203 at 0001:0042: heap overflow, the work areas need %d bytes\n",
               kFrameBytes + kFireBytes + kLogoBytes);
  return 203;
}

int RunReader() {
  for (int r = 0; r <= 200; ++r) RowTable[r] = static_cast<uint16_t>(r * 320);
  // Taken before the host showed anything; a run without a host of its
  // own (a test) takes them here.
  if (FrameBuffer == nullptr) {
    const int status = TakeReaderWorkAreas();
    if (status >= 0) return status;
  }
  BuildGlyphFont();
  PrepareLogo();

  SetDisplayMode(kGraphicsMode);
  SetupPalette();
  ReadPalette(SavedPalette);
  BlackPalette();
  LogoInsetStep = 1;
  IntroFadeIn();
  StartSong(ReaderSong, sizeof ReaderSong);

  do {
    FrameStep();
  } while (PollScanCode() != kScanEscape);

  RunOutro();
  SetDisplayMode(kTextMode);
  ReadPalette(SavedPalette);
  FadeMusic();
  BlackPalette();
  ShowEndScreen();
  StopMusic();
  FlushKeyboardBuffer();
  return 0;
}
