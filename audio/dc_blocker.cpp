#include "audio/dc_blocker.h"

namespace {

// Low enough to leave the bass drum whole (-0.03 dB at 40 Hz), high enough
// to settle within a fraction of a second.
constexpr double kCornerHertz = 5.0;
constexpr double kTwoPi = 6.283185307179586;
constexpr int kPoleShift = 30;
constexpr int kFractionShift = 16;

}  // namespace

void ResetDcBlocker(DcBlocker& blocker, int rate) {
  double pole = 1.0 - kTwoPi * kCornerHertz / rate;
  blocker = DcBlocker{};
  // The pole is positive: adding a half and truncating rounds it.
  blocker.pole = static_cast<int64_t>(pole * (int64_t{1} << kPoleShift) + 0.5);  // NOLINT(bugprone-incorrect-roundings)
}

// y[n] = x[n] - x[n-1] + pole * y[n-1]
void RunDcBlocker(DcBlocker& blocker, int16_t* samples, int frames) {
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < 2; ++c) {
      int32_t x = samples[2 * i + c];
      int64_t y = (int64_t{x - blocker.lastInput[c]} << kFractionShift) +
                  ((blocker.lastOutput[c] * blocker.pole) >> kPoleShift);
      blocker.lastInput[c] = x;
      blocker.lastOutput[c] = y;
      int64_t out = (y + (int64_t{1} << (kFractionShift - 1))) >> kFractionShift;
      if (out > 32767) out = 32767;
      if (out < -32768) out = -32768;
      samples[2 * i + c] = static_cast<int16_t>(out);
    }
  }
}
