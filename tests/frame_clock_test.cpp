// The windowed host's clock: the pacing schedule of presented frames, the
// key script's clock, the cursor's blink and the waits for events.
#include <gtest/gtest.h>

#include "hosts/window/frame_clock.h"

namespace {

// A clock of 70000 counts a second: one frame at 70 Hz is 1000 counts.
constexpr uint64_t kFrequency = 70000;

// Each present at `now` waits `delay`: frames keep to a schedule one period
// apart, late ones are made up, and after a stall the schedule starts over.
TEST(FramePacing, FramesFollowTheScheduleAndMakeUpLateOnes) {
  struct Step {
    uint64_t now;
    uint64_t delay;
  };
  const Step steps[] = {
      {5000, 0},     // the first frame shows at once; the next is due at 6000
      {5200, 800},   // early: waits until 6000; the next is due at 7000
      {6000, 1000},  // due at 8000 next
      {8600, 0},     // late by 600: no wait, and the next is still due at 9000
      {8900, 100},
      {10500, 0},    // late again, within the stall limit: due 11000
      {16000, 0},    // a stall of more than four periods: starts afresh, due 17000
      {16100, 900},
  };
  FrameClock clock;
  StartFrameClock(clock, kFrequency, 5000, 70);
  EXPECT_EQ(clock.period, 1000u);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.now);
    EXPECT_EQ(FrameDelay(clock, step.now), step.delay);
  }
}

TEST(FramePacing, OtherRatesAndUnpaced) {
  FrameClock clock;
  StartFrameClock(clock, 1000000, 0, 50);
  EXPECT_EQ(FrameDelay(clock, 100), 0u);
  EXPECT_EQ(FrameDelay(clock, 100), 20000u);
  StartFrameClock(clock, kFrequency, 0, 0);
  for (uint64_t now : {0u, 1u, 2u, 500000u}) EXPECT_EQ(FrameDelay(clock, now), 0u);
}

TEST(FrameClockTimes, ScriptTicksCountFromTheStart) {
  FrameClock clock;
  StartFrameClock(clock, 1000000, 3000000, 70);  // started at 3 s, microseconds
  EXPECT_EQ(ScriptTicksAt(clock, 3000000), 0u);
  EXPECT_EQ(ScriptTicksAt(clock, 4000000), 70000u);      // one second: 70 frame times
  EXPECT_EQ(CountsAtScriptTicks(clock, 1000), 3014286u);  // frame time 1: 1/70 s, rounded up
  // A wait until a scripted event ends when the script's clock has
  // reached it, not a count before.
  for (uint64_t ticks : {1u, 999u, 1000u, 123000u, 7000001u})
    EXPECT_EQ(ScriptTicksAt(clock, CountsAtScriptTicks(clock, ticks)), ticks);
}

// The cursor is shown for 8 frames of 70 Hz, hidden for 8; the next blink
// is where it changes.
TEST(FrameClockTimes, TheCursorBlinksEveryEightFrames) {
  FrameClock clock;
  StartFrameClock(clock, kFrequency, 0, 70);
  EXPECT_TRUE(CursorShownAt(clock, 0));
  EXPECT_TRUE(CursorShownAt(clock, 7999));
  EXPECT_FALSE(CursorShownAt(clock, 8000));
  EXPECT_TRUE(CursorShownAt(clock, 16000));
  for (uint64_t now : {0u, 5u, 7999u, 8000u, 12345u}) {
    const uint64_t next = NextBlinkAt(clock, now);
    EXPECT_GT(next, now);
    EXPECT_NE(CursorShownAt(clock, next), CursorShownAt(clock, next - 1)) << now;
    EXPECT_EQ(CursorShownAt(clock, next - 1), CursorShownAt(clock, now)) << now;
  }
}

TEST(FrameClockTimes, EventWaitsRoundUpAndStayShort) {
  FrameClock clock;
  StartFrameClock(clock, 1000000, 0, 70);
  EXPECT_EQ(EventWaitMilliseconds(clock, 5000, 5000), 0);
  EXPECT_EQ(EventWaitMilliseconds(clock, 5000, 4000), 0);
  EXPECT_EQ(EventWaitMilliseconds(clock, 0, 300), 1);    // never 0 while time is left
  EXPECT_EQ(EventWaitMilliseconds(clock, 0, 12500), 13);
  EXPECT_EQ(EventWaitMilliseconds(clock, 0, 10000000), 50);
}

}  // namespace
