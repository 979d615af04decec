// 256 x sin of the angle in 1/256 turns; entries 256 to 319 repeat 0 to 63
// so that entry a + 64 is the cosine of a.
#pragma once

#include <cstdint>

inline constexpr int kSineEntries = 320;

extern int16_t SineTable[kSineEntries];

void BuildSineTable();
