// The windowed host's time: pacing of the presented frames, the key
// script's clock, the cursor's blink and how long to wait for events.
// Free of SDL: every time is a count of a steady clock of `frequency`
// counts a second, handed in by the caller.
#pragma once

#include <cstdint>

struct FrameClock {
  uint64_t frequency = 1;
  uint64_t start = 0;      // when the window opened
  uint64_t period = 0;     // counts per frame, 0 unpaced
  uint64_t nextFrame = 0;  // when the next frame is due, 0 before the first
};

void StartFrameClock(FrameClock& clock, uint64_t frequency, uint64_t now, int fps);

// How long the frame presented at `now` waits before it shows, and the
// schedule moved on by one period. Frames follow each other at the set rate
// measured from the previous frame's due time, so a late frame is made up
// by the next ones; after a stall of more than four periods the schedule
// starts afresh at `now`.
uint64_t FrameDelay(FrameClock& clock, uint64_t now);

// The key script's clock at `now`: 70000 ticks a second since the start.
uint64_t ScriptTicksAt(const FrameClock& clock, uint64_t now);
// The first count at which the script's clock has reached `ticks`.
uint64_t CountsAtScriptTicks(const FrameClock& clock, uint64_t ticks);

// The text cursor blinks every 8 frames of the VGA's 70 Hz refresh.
bool CursorShownAt(const FrameClock& clock, uint64_t now);
uint64_t NextBlinkAt(const FrameClock& clock, uint64_t now);

// Milliseconds to wait for events from `now` until `until`: rounded up,
// at most 50 so that the loop looks at its state now and then.
int EventWaitMilliseconds(const FrameClock& clock, uint64_t now, uint64_t until);

// Sleeps `counts` of the clock.
void SleepCounts(const FrameClock& clock, uint64_t counts);
