// The reader's work areas and tables for unit tests, on a fake host.
#pragma once

#include <cstring>

#include "form/form_state.h"
#include "reader/state.h"
#include "tests/fake_host.h"

// Owns the frame, fire and logo arrays and points the reader's global buffer pointers at them, so
// each test starts on zeroed memory; those pointers dangle once the fixture is destroyed.
struct ReaderFixture {
  FakeHost host;
  uint8_t frame[kFrameBytes] = {};
  uint8_t fire[kFireBytes] = {};
  uint8_t logo[kLogoBytes] = {};

  ReaderFixture() {
    FrameBuffer = frame;
    FireBuffer = fire;
    LogoBuffer = logo;
    // Fills 201 entries, rows 0 to 200, each the start offset of a 320-byte row; row 3 starts at
    // 960.
    for (int r = 0; r <= 200; ++r) RowTable[r] = static_cast<uint16_t>(r * 320);
    TopLine = FineOffset = ScrollSpeed = 0;
    PageDownActive = PageUpActive = EndActive = HomeActive = 0;
    PageDownTarget = PageUpTarget = 0;
    LogoInset = 0;
    LogoInsetStep = 1;
    FireTick = 0;
    TextColour = 0;
    DoneFlag = 0;
  }
};
