// The machine's time as the harness and the hosts count it: 70,000 ticks a
// second, so that a frame of the VGA's 70 Hz refresh is 1000 ticks and a
// millisecond 70.
#pragma once

#include <cstdint>

inline constexpr uint64_t kTicksPerSecond = 70000;
inline constexpr uint64_t kFramesPerSecond = 70;
inline constexpr uint64_t kTicksPerFrame = kTicksPerSecond / kFramesPerSecond;
inline constexpr uint64_t kTicksPerMillisecond = kTicksPerSecond / 1000;

// The text cursor is shown for 8 refreshes, then hidden for 8.
inline constexpr uint64_t kCursorBlinkFrames = 8;
