// The sound card's output stage: its coupling capacitor lets no DC through.
// A one-pole high-pass a few hertz low, in fixed point so that the same
// samples give the same output on every machine.
#pragma once

#include <cstdint>

struct DcBlocker {
  int64_t pole = 0;         // the feedback coefficient, 2^30 = 1
  int32_t lastInput[2] = {};
  int64_t lastOutput[2] = {};  // 2^16 = one sample step
};

// Sets the corner for `rate` samples a second and clears the state.
void ResetDcBlocker(DcBlocker& blocker, int rate);
// Filters `frames` interleaved stereo frames in place.
void RunDcBlocker(DcBlocker& blocker, int16_t* samples, int frames);
