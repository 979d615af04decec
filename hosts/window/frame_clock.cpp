/*
 * Turns counts of the caller's steady clock into frame deadlines, script ticks, cursor blink
 * phases, event waits and sleeps. StartFrameClock has to run first: it fixes the frequency (never
 * 0, so no Scale by it divides by zero), the start count and the period. The other functions only
 * read those fields, except FrameDelay, which also moves nextFrame on. Every conversion goes
 * through Scale, which works out a * b / c from a / c and a % c so that a large count since the
 * start is not multiplied whole; for example, 10, 3, 4 gives 2 * 3 + 2 * 3 / 4 = 7.
 */
#include "hosts/window/frame_clock.h"

#include <chrono>
#include <thread>

#include "machine/virtual_clock.h"

namespace {

// Periods a frame may fall behind before the schedule is dropped and restarted.
constexpr uint64_t kStallPeriods = 4;
// In milliseconds.
constexpr int kLongestEventWait = 50;

// a * b / c without overflow for the clock's ranges.
uint64_t Scale(uint64_t a, uint64_t b, uint64_t c) { return a / c * b + a % c * b / c; }

}  // namespace

void StartFrameClock(FrameClock& clock, uint64_t frequency, uint64_t now, int fps) {
  clock.frequency = frequency > 0 ? frequency : 1;
  clock.start = now;
  // An fps of 0 or less leaves the period at 0, so FrameDelay never waits; with 1000000 counts a
  // second and 60 fps the period is 16666 counts, the remainder dropped.
  clock.period = fps > 0 ? clock.frequency / static_cast<uint64_t>(fps) : 0;
  clock.nextFrame = 0;
}

uint64_t FrameDelay(FrameClock& clock, uint64_t now) {
  if (clock.period == 0) return 0;
  uint64_t delay = 0;
  // With a period of 16666 and a frame due at 100000, now = 170000 is past 166664, so the schedule
  // restarts at now without delay. Now = 110000 is late but within the limit: no delay, and the
  // next frame is due at 116666, so it comes sooner and makes up the lag.
  if (clock.nextFrame == 0 || now > clock.nextFrame + kStallPeriods * clock.period)
    clock.nextFrame = now;
  else if (now < clock.nextFrame)
    delay = clock.nextFrame - now;
  clock.nextFrame += clock.period;
  return delay;
}

uint64_t ScriptTicksAt(const FrameClock& clock, uint64_t now) {
  return Scale(now - clock.start, kTicksPerSecond, clock.frequency);
}

uint64_t CountsAtScriptTicks(const FrameClock& clock, uint64_t ticks) {
  // Rounded up: at that count the script's clock has reached `ticks`.
  const uint64_t down = Scale(ticks, clock.frequency, kTicksPerSecond);
  // Converting the floor back tells whether one more count is needed: at 1000 counts a second,
  // ticks = 100 gives down = 1, which reads back as 70 ticks, so the answer is start + 2.
  return clock.start + down + (Scale(down, kTicksPerSecond, clock.frequency) < ticks ? 1 : 0);
}

bool CursorShownAt(const FrameClock& clock, uint64_t now) {
  const uint64_t frame = Scale(now - clock.start, kFramesPerSecond, clock.frequency);
  // Even blink phases show the cursor: with 8 frames a phase, frames 0 to 7 show it and frames 8
  // to 15 hide it.
  return (frame / kCursorBlinkFrames) % 2 == 0;
}

uint64_t NextBlinkAt(const FrameClock& clock, uint64_t now) {
  // The blink whose frame number is the next multiple of 8.
  const uint64_t frame = Scale(now - clock.start, kFramesPerSecond, clock.frequency);
  const uint64_t next = (frame / kCursorBlinkFrames + 1) * kCursorBlinkFrames;
  // Rounded up, so the count returned is not before the blink's frame; the guard below keeps the
  // answer later than now.
  const uint64_t at = clock.start + (next * clock.frequency + kFramesPerSecond - 1) / kFramesPerSecond;
  return at > now ? at : now + 1;
}

int EventWaitMilliseconds(const FrameClock& clock, uint64_t now, uint64_t until) {
  if (until <= now) return 0;
  const uint64_t ms = Scale(until - now, 1000, clock.frequency);
  // The + 1 rounds up, so a wait of 2.4 ms, which scales to 2, becomes 3.
  return ms >= kLongestEventWait ? kLongestEventWait : static_cast<int>(ms) + 1;
}

void SleepCounts(const FrameClock& clock, uint64_t counts) {
  std::this_thread::sleep_for(
      std::chrono::nanoseconds(static_cast<int64_t>(Scale(counts, 1000000000, clock.frequency))));
}
