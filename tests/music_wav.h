// Reads the 16-bit stereo WAV files of the music capture in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WavFile {
  bool ok = false;
  int rate = 0;
  int channels = 0;
  int bits = 0;
  uint32_t riffSize = 0;
  uint32_t dataSize = 0;
  std::vector<int16_t> samples;  // interleaved, left first
};

WavFile ReadWav(const std::string& path);
// Mean square of both channels over frames [from, to).
double MeanSquare(const std::vector<int16_t>& samples, size_t from, size_t to);
