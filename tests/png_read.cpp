/*
 * Turns a PNG file into a PngImage. After the eight-byte signature it walks the chunks, taking
 * size, depth, colour type and interlace from IHDR, the palette from PLTE and the joined IDAT
 * bodies. It inflates those with zlib in one call into a buffer sized for every row plus its
 * filter byte, then undoes each row's filter into pixels. Only 8-bit indexed or RGB images without
 * interlacing get through. Every failure fills error and returns false, possibly after width,
 * height or palette were already written.
 */
#include "tests/png_read.h"

#include <zlib.h>

#include <cstdlib>

#include "tests/run_util.h"

namespace {

// Each byte goes through uint8_t before widening, so bytes above 0x7F don't sign-extend; the bytes
// 00 00 01 40 give 320. The caller keeps at + 3 in range.
uint32_t BigEndian(const std::string& data, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(data[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(data[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(data[at + 2])) << 8 | static_cast<uint8_t>(data[at + 3]);
}

// Returns whichever of left (a), up (b) and up-left (c) lies nearest to a + b - c, with ties going
// to a and then b. For a=10, b=20, c=15: p=15, distances 5, 5 and 0, so c.
int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace

bool ReadPng(const std::string& path, PngImage& image, std::string& error) {
  const std::string data = ReadFile(path);
  if (data.size() < 8 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
    error = path + ": not a PNG file";
    return false;
  }
  std::string compressed;
  int depth = 0;
  int interlace = 0;
  // A chunk is a length, a type, the body and four trailing bytes that are skipped, hence the 12.
  for (size_t at = 8; at + 12 <= data.size();) {
    const uint32_t length = BigEndian(data, at);
    const std::string type = data.substr(at + 4, 4);
    // A chunk that runs past the end of the file stops the walk; what was gathered so far is still
    // decoded.
    if (at + 12 + length > data.size()) break;
    const std::string body = data.substr(at + 8, length);
    if (type == "IHDR" && length >= 13) {
      image.width = static_cast<int>(BigEndian(body, 0));
      image.height = static_cast<int>(BigEndian(body, 4));
      depth = static_cast<uint8_t>(body[8]);
      image.colourType = static_cast<uint8_t>(body[9]);
      interlace = static_cast<uint8_t>(body[12]);
    } else if (type == "PLTE") {
      image.palette.assign(body.begin(), body.end());
    } else if (type == "IDAT") {
      // Compressed data may be split over several IDAT chunks, so the bodies are joined into one
      // stream.
      compressed += body;
    }
    at += 12 + length;
  }
  const int channels = image.colourType == 3 ? 1 : image.colourType == 2 ? 3 : 0;
  if (depth != 8 || channels == 0 || interlace != 0 || image.width <= 0 || image.height <= 0) {
    error = path + ": not an 8-bit indexed or RGB PNG without interlacing";
    return false;
  }
  // For RGB at width 320 this is 960 bytes a row, and 961 in raw with the filter byte.
  const size_t stride = static_cast<size_t>(image.width) * channels;
  std::vector<uint8_t> raw((stride + 1) * static_cast<size_t>(image.height));
  uLongf rawSize = static_cast<uLongf>(raw.size());
  // The output must fill raw exactly: data that is too short fails on rawSize, and data that
  // doesn't fit makes uncompress fail.
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()),
                 static_cast<uLong>(compressed.size())) != Z_OK ||
      rawSize != raw.size()) {
    error = path + ": the image data does not inflate to its size";
    return false;
  }
  image.pixels.assign(stride * static_cast<size_t>(image.height), 0);
  for (size_t y = 0; y < static_cast<size_t>(image.height); ++y) {
    const uint8_t filter = raw[y * (stride + 1)];
    const uint8_t* in = &raw[y * (stride + 1) + 1];
    uint8_t* out = &image.pixels[y * stride];
    // Filters predict from bytes already decoded, so up points at the previous output row. The
    // first row has none, and there b and c count as 0.
    const uint8_t* up = y > 0 ? out - stride : nullptr;
    for (size_t x = 0; x < stride; ++x) {
      // The left neighbour is one whole pixel back, that is channels bytes, and is 0 at the left
      // edge.
      const int a = x >= static_cast<size_t>(channels) ? out[x - channels] : 0;
      const int b = up != nullptr ? up[x] : 0;
      const int c = up != nullptr && x >= static_cast<size_t>(channels) ? up[x - channels] : 0;
      int predicted = 0;
      switch (filter) {
        case 0: predicted = 0; break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = Paeth(a, b, c); break;
        default:
          error = path + ": unknown row filter " + std::to_string(filter);
          return false;
      }
      // The sum wraps modulo 256: 250 plus a prediction of 10 stores 4.
      out[x] = static_cast<uint8_t>(in[x] + predicted);
    }
  }
  return true;
}
