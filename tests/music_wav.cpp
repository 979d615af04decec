#include "tests/music_wav.h"

#include <fstream>
#include <iterator>

namespace {

uint32_t Get32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t Get16(const std::vector<unsigned char>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

}  // namespace

WavFile ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b(std::istreambuf_iterator<char>(in), {});
  WavFile wav;
  if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 16) != "WAVEfmt " ||
      std::string(b.begin() + 36, b.begin() + 40) != "data" || Get16(b, 20) != 1)
    return wav;
  wav.riffSize = Get32(b, 4);
  wav.channels = Get16(b, 22);
  wav.rate = static_cast<int>(Get32(b, 24));
  wav.bits = Get16(b, 34);
  wav.dataSize = Get32(b, 40);
  for (size_t at = 44; at + 1 < b.size(); at += 2) wav.samples.push_back(static_cast<int16_t>(Get16(b, at)));
  wav.ok = true;
  return wav;
}

double MeanSquare(const std::vector<int16_t>& samples, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = 2 * from; i < 2 * to && i < samples.size(); ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return to > from ? sum / (2.0 * static_cast<double>(to - from)) : 0.0;
}
