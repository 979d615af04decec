#include "reader/run_reader.h"

#include <cstdio>
#include <cstring>

#include "draw/buffers.h"
#include "draw/content.h"
#include "draw/text.h"
#include "audio/music.h"
#include "machine/exit_status.h"
#include "machine/scan_codes.h"
#include "machine/services.h"
#include "reader/effects.h"
#include "reader/frame_step.h"
#include "reader/intro.h"
#include "reader/outro.h"
#include "reader/song.h"
#include "reader/state.h"

namespace {

// The lettering goes in at row 10 of the logo area; one fire pass from
// row 42, column 266, over the first 65 rows drags it into flame tails,
// and rows 0 to 44 and 207 pixels of row 45 are kept as the logo.
constexpr int kLetteringTopRow = 10;
constexpr int kLogoFireRows = 65;
constexpr uint16_t kLogoFireStart = RowStart(42, 266);
constexpr int kLogoKeptBytes = RowStart(45, 207);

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
  std::memcpy(LogoBuffer + RowStart(kLetteringTopRow), LetteringPicture, sizeof LetteringPicture);
  std::memcpy(FireBuffer, LogoBuffer, RowStart(kLogoFireRows));
  FireStep(false, kLogoFireStart);
  std::memcpy(LogoBuffer, FireBuffer, kLogoKeptBytes);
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
  return kExitOutOfMemory;
}

int RunReader() {
  BuildRowTable();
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
  return kExitNormal;
}
