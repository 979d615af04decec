// Assembles a song written as tracker rows into an HSC-Tracker module:
// 128 instrument records, the 51-byte order list, then the patterns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/content_source.h"

inline constexpr int kHscInstruments = 128;
inline constexpr int kHscInstrumentBytes = 12;
inline constexpr int kHscOrderBytes = 51;
inline constexpr int kHscChannels = 9;
inline constexpr int kHscRows = 64;
inline constexpr int kHscPatternBytes = kHscRows * kHscChannels * 2;
inline constexpr int kHscHeaderBytes = kHscInstruments * kHscInstrumentBytes + kHscOrderBytes;
// AdPlug's player reads no more than 25 patterns correctly.
inline constexpr int kHscMaxPatterns = 25;

struct HscError {
  int line = 0;  // 0 when the error concerns the whole file
  std::string message;
};

// The note byte for a sounding pitch written as "C-4", "F#2" (C-4 is middle
// C, A-4 is 440 Hz), or -1 when the text is no note name in range.
int HscNoteByte(const std::string& name);

// Fills `module` and returns true, or returns false with the first error.
bool AssembleHsc(const SourceFile& source, std::vector<uint8_t>& module, HscError& error);
