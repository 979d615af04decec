#include "reader/frame_step.h"

#include "form/questionnaire.h"
#include "machine/scan_codes.h"
#include "machine/services.h"
#include "reader/compose.h"
#include "reader/state.h"

namespace {

constexpr int16_t kLastTopLine = 190;

bool AnyGlide() { return PageDownActive || PageUpActive || EndActive || HomeActive; }

void Friction() {
  if (ScrollSpeed > 0) --ScrollSpeed;
  else if (ScrollSpeed < 0) ++ScrollSpeed;
}

// One read of the port. A handled key whose condition blocks it does
// nothing at all, not even friction. Escape is left to the main loop's own
// read; the frame step does not touch DoneFlag, so no form loop can ever
// start with it set.
void ActOnKey(uint8_t scanCode) {
  switch (scanCode) {
    case kScanA:
      RunApplicationForm();
      break;
    case kScanEscape:
      break;
    case kScanDown:
      if (!AnyGlide()) {
        if (ScrollSpeed < 0) ScrollSpeed = 0;
        if (ScrollSpeed < 7) ++ScrollSpeed;
      }
      break;
    case kScanUp:
      if (!AnyGlide()) {
        if (ScrollSpeed > 0) ScrollSpeed = 0;
        if (ScrollSpeed > -7) --ScrollSpeed;
      }
      break;
    case kScanPageDown:
      if (!PageUpActive && !EndActive && !HomeActive) {
        PageDownActive = 1;
        PageDownTarget = static_cast<uint16_t>(TopLine + 17);
      }
      break;
    case kScanPageUp:
      if (!PageDownActive && !EndActive && !HomeActive) {
        PageUpActive = 1;
        // below line 0 the target wraps to a number TopLine never equals
        PageUpTarget = static_cast<uint16_t>(TopLine - 17);
      }
      break;
    case kScanEnd:
      if (!HomeActive && !PageDownActive && !PageUpActive) EndActive = 1;
      break;
    case kScanHome:
      if (!EndActive && !PageDownActive && !PageUpActive) HomeActive = 1;
      break;
    default:
      Friction();
      break;
  }
}

}  // namespace

void FrameStep() {
  StepLogoPulse();
  ComposeFrame();
  PresentFrame(FrameBuffer, kFrameBytes);

  if (EndActive || PageDownActive) ScrollSpeed = 8;
  if (HomeActive || PageUpActive) ScrollSpeed = -8;
  if (TopLine <= 0 || TopLine >= kLastTopLine) {
    PageDownActive = PageUpActive = EndActive = HomeActive = 0;
  }
  if (TopLine >= 0 && static_cast<uint16_t>(TopLine) == PageDownTarget) PageDownActive = 0;
  if (TopLine >= 0 && static_cast<uint16_t>(TopLine) == PageUpTarget) PageUpActive = 0;

  ActOnKey(PollScanCode());
  FlushKeyboardBuffer();

  FineOffset = static_cast<int16_t>(FineOffset + ScrollSpeed);
  if (ScrollSpeed < 0 && FineOffset < 0) {
    if (TopLine > 0) {
      FineOffset = static_cast<int16_t>(FineOffset + 8);
      --TopLine;
    } else {
      FineOffset = 0;
    }
  }
  if (ScrollSpeed > 0 && FineOffset > 8) {
    if (TopLine < kLastTopLine) {
      FineOffset = static_cast<int16_t>(FineOffset - 8);
      ++TopLine;
    } else {
      FineOffset = 8;
    }
  }
}
