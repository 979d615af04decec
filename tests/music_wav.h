// Reads the 16-bit stereo WAV files of the music capture in tests, and
// measures what a listener hears in them: levels and spectra.
#pragma once

#include <array>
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
// The same as a level in dB relative to full scale (a full-scale square
// wave is 0 dB); -200 for digital silence.
double LevelDb(const std::vector<int16_t>& samples, size_t from, size_t to);
// Mean of all samples of both channels as a fraction of full scale.
double MeanFraction(const std::vector<int16_t>& samples);

// Energy share of each octave band, the band k covering
// [62.5 * 2^(k-1), 62.5 * 2^k) Hz (band 0 all below 62.5 Hz, the last all
// above 8 kHz), averaged over frames [from, to).
constexpr int kOctaveBands = 9;
std::array<double, kOctaveBands> OctaveShares(const std::vector<int16_t>& samples, int rate,
                                              size_t from, size_t to);

// Energy share of the band [lowHz, highHz) over frames [from, to), each
// channel measured on its own (the chip's two outputs are a fraction of a
// sample apart, so at the top of the spectrum their mean hides energy
// that either ear hears).
double BandShare(const std::vector<int16_t>& samples, int rate, size_t from, size_t to, double lowHz,
                 double highHz);

// Slope of the least-squares line through (x, y), in y per x.
double FitSlope(const std::vector<double>& x, const std::vector<double>& y);
