/*
 * Reads a PCM WAV file with the fixed 44-byte header into interleaved 16-bit samples, then
 * measures those samples: level, mean offset, octave-band shares, the share of one band, and a
 * least-squares slope. Every measuring function takes frame indices and reads frame f at samples
 * 2f and 2f+1, so it assumes two channels. OctaveShares and BandShare both cut the range into
 * whole Hann-windowed blocks of kFftSize frames and pass each block through the in-place Fft.
 * Frames left over after the last whole block are not measured.
 */
#include "tests/music_wav.h"

#include <cmath>
#include <complex>
#include <fstream>
#include <iterator>

namespace {

// Little-endian read: bytes 01 02 03 04 give 0x04030201. The top byte is cast to uint32_t before
// the shift by 24 so that the shift is done unsigned rather than in int. The caller must keep at +
// 3 inside b.
uint32_t Get32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t Get16(const std::vector<unsigned char>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// Must be a power of two for Fft. At 44100 Hz one bin spans about 10.8 Hz.
constexpr size_t kFftSize = 4096;
constexpr double kPi = 3.141592653589793;

// Iterative radix-2 transform done in place and left unscaled. The size of a must be a power of
// two.
void Fft(std::vector<std::complex<double>>& a) {
  size_t n = a.size();
  // Bit-reversal permutation: j is kept as the bit-reversed i by adding one from the top bit down.
  // For n = 8, i = 1 gives j = 4 and i = 3 gives j = 6, and each pair is swapped only once, when i
  // < j.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Butterfly stages whose length doubles each time. step is the twiddle e^(-2πi/len), and w walks
  // through its powers within each block.
  for (size_t len = 2; len <= n; len <<= 1) {
    std::complex<double> step = std::polar(1.0, -2 * kPi / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < len / 2; ++k, w *= step) {
        std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

}  // namespace

// Returns ok = false with no samples when the file has fewer than 44 bytes, does not start with
// RIFF, does not have "WAVEfmt " at 8 and "data" at 36, or has a format tag other than 1 (PCM). No
// other chunk layout is accepted.
WavFile ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b(std::istreambuf_iterator<char>(in), {});
  WavFile wav;
  if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 16) != "WAVEfmt " ||
      std::string(b.begin() + 36, b.begin() + 40) != "data" || Get16(b, 20) != 1)
    return wav;
  // Header fields are stored as read. channels and bits are not checked, and the loop below always
  // decodes 16-bit values.
  wav.riffSize = Get32(b, 4);
  wav.channels = Get16(b, 22);
  wav.rate = static_cast<int>(Get32(b, 24));
  wav.bits = Get16(b, 34);
  wav.dataSize = Get32(b, 40);
  // Reads every byte after the header, whatever dataSize says. A trailing odd byte is dropped.
  for (size_t at = 44; at + 1 < b.size(); at += 2) wav.samples.push_back(static_cast<int16_t>(Get16(b, at)));
  wav.ok = true;
  return wav;
}

double MeanSquare(const std::vector<int16_t>& samples, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = 2 * from; i < 2 * to && i < samples.size(); ++i) sum += static_cast<double>(samples[i]) * samples[i];
  // The divisor counts the requested frames, not just those present in samples. An empty range
  // gives 0.
  return to > from ? sum / (2.0 * static_cast<double>(to - from)) : 0.0;
}

double LevelDb(const std::vector<int16_t>& samples, size_t from, size_t to) {
  double ms = MeanSquare(samples, from, to);
  // Scaled by full scale squared: a ±32768 square wave has ms = 32768², which gives 0 dB, and half
  // that amplitude gives about -6 dB.
  return ms > 0 ? 10.0 * std::log10(ms / (32768.0 * 32768.0)) : -200.0;
}

double MeanFraction(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t s : samples) sum += s;
  return samples.empty() ? 0.0 : sum / static_cast<double>(samples.size()) / 32768.0;
}

std::array<double, kOctaveBands> OctaveShares(const std::vector<int16_t>& samples, int rate,
                                              size_t from, size_t to) {
  std::array<double, kOctaveBands> bands{};
  std::vector<std::complex<double>> a(kFftSize);
  // Only whole blocks inside both [from, to) and samples are used. With from = 0 and to = 10000
  // that is two blocks, and 1808 frames go unmeasured. Fewer than 4096 frames leave every band at
  // 0.
  for (size_t start = from; start + kFftSize <= to && 2 * (start + kFftSize) <= samples.size();
       start += kFftSize) {
    for (size_t i = 0; i < kFftSize; ++i) {
      double hann = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / kFftSize);
      double mono = (samples[2 * (start + i)] + samples[2 * (start + i) + 1]) / 2.0;
      a[i] = hann * mono;
    }
    Fft(a);
    // Skips bin 0, which holds the mean offset, and the mirrored bins above Nyquist.
    for (size_t k = 1; k < kFftSize / 2; ++k) {
      double hz = static_cast<double>(k) * rate / kFftSize;
      int band = 0;
      // Counts the octave edges that hz reaches, up to band 8. For hz = 1000 the edges 62.5, 125,
      // 250, 500 and 1000 are all reached, so the energy goes to band 5, [1000, 2000).
      for (double edge = 62.5; band < kOctaveBands - 1 && hz >= edge; edge *= 2) ++band;
      bands[static_cast<size_t>(band)] += std::norm(a[k]);
    }
  }
  double total = 0;
  for (double e : bands) total += e;
  // Normalised so that the shares sum to 1, or are all 0 when no energy was found.
  for (double& e : bands) e = total > 0 ? e / total : 0;
  return bands;
}

double BandShare(const std::vector<int16_t>& samples, int rate, size_t from, size_t to, double lowHz,
                 double highHz) {
  double band = 0, total = 0;
  std::vector<std::complex<double>> a(kFftSize);
  // Sums band and total over both channels, so the louder channel weighs more in the ratio.
  for (size_t channel = 0; channel < 2; ++channel) {
    for (size_t start = from; start + kFftSize <= to && 2 * (start + kFftSize) <= samples.size();
         start += kFftSize) {
      for (size_t i = 0; i < kFftSize; ++i) {
        double hann = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / kFftSize);
        a[i] = hann * samples[2 * (start + i) + channel];
      }
      Fft(a);
      for (size_t k = 1; k < kFftSize / 2; ++k) {
        double hz = static_cast<double>(k) * rate / kFftSize;
        total += std::norm(a[k]);
        if (hz >= lowHz && hz < highHz) band += std::norm(a[k]);
      }
    }
  }
  return total > 0 ? band / total : 0;
}

// Slope = (nΣxy − ΣxΣy) / (nΣx² − (Σx)²). For x = {0, 1, 2} and y = {1, 3, 5}: (3·13 − 3·9) / (3·5
// − 9) = 12 / 6 = 2. y must be at least as long as x.
double FitSlope(const std::vector<double>& x, const std::vector<double>& y) {
  double n = static_cast<double>(x.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sx += x[i];
    sy += y[i];
    sxx += x[i] * x[i];
    sxy += x[i] * y[i];
  }
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}
