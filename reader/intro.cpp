/*
 * Fades the reader in over 64 frames, each scaling the saved palette by step/64 before composing
 * and presenting.
 */
#include "reader/intro.h"

#include "machine/services.h"
#include "reader/compose.h"
#include "reader/effects.h"
#include "reader/state.h"

void IntroFadeIn() {
  for (int step = 0; step <= 63; ++step) {
    ScalePalette(static_cast<uint8_t>(step));
    StepLogoPulse();
    ComposeFrame();
    PresentFrame(FrameBuffer, kFrameBytes);
    FlushKeyboardBuffer();
  }
}
