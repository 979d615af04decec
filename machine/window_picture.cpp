// Fitting, scaling and composing the window's picture.
#include "machine/window_picture.h"

#include <cstddef>
#include <cstring>

#include "machine/machine_state.h"
#include "machine/options.h"
#include "machine/services.h"
#include "machine/text_render.h"

namespace {

// Mixes a toward b by weight/256 in every byte, alpha included: low holds bytes 0 and 2 in 16-bit
// lanes, high bytes 1 and 3, whose results already sit in the upper byte of each lane. E.g. a = 0,
// b = 0xFF, weight 128: (255 * 128 + 128) >> 8 = 128.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  // Two 8-bit lanes at a time, rounded; 255 * 256 + 128 still fits a
  // lane's 16 bits.
  const uint32_t low =
      (((a & 0x00FF00FFu) * (256 - weight) + (b & 0x00FF00FFu) * weight + 0x00800080u) >> 8) &
      0x00FF00FFu;
  const uint32_t high = (((a >> 8) & 0x00FF00FFu) * (256 - weight) +
                         ((b >> 8) & 0x00FF00FFu) * weight + 0x00800080u) &
                        0xFF00FF00u;
  return low | high;
}

// Maps each output pixel to two source pixels and the weight of the second, as if the source were
// first enlarged by a whole factor and then resized linearly, so blends fall only at seams between
// source pixels. E.g. 320 to 1280: factor 4, scaled 1280, each numerator is 2560i, so at = i,
// weight 0, first = i / 4. Returns at once when sizes match the last build.
void BuildAxis(SoftScaler::Axis& axis, int source, int output) {
  if (axis.source == source && axis.output == output) return;
  axis.source = source;
  axis.output = output;
  axis.first.resize(static_cast<size_t>(output));
  axis.second.resize(static_cast<size_t>(output));
  axis.weight.resize(static_cast<size_t>(output));
  const int64_t factor = CoverFactor(output, source, 1 << 30);
  const int64_t scaled = source * factor;
  for (int i = 0; i < output; ++i) {
    // Centre of output pixel i in scaled pixels, minus half a pixel:
    // ((2i + 1) * scaled - output) / (2 * output).
    const int64_t numerator = (2 * i + 1) * scaled - output;
    const int64_t denominator = 2 * static_cast<int64_t>(output);
    int64_t at = 0;
    int64_t weight = 0;
    if (numerator > 0) {
      at = numerator / denominator;
      weight = (numerator % denominator * 256 + denominator / 2) / denominator;
    }
    // Rounding can reach 256; moving to the next pixel keeps the weights Blend receives below 256.
    if (weight == 256) {
      ++at;
      weight = 0;
    }
    const int64_t next = at + 1 < scaled ? at + 1 : scaled - 1;
    axis.first[static_cast<size_t>(i)] = static_cast<uint16_t>(at / factor);
    axis.second[static_cast<size_t>(i)] = static_cast<uint16_t>(next / factor);
    // Both ends in one source pixel means no blend, which callers take from weight 0.
    axis.weight[static_cast<size_t>(i)] =
        axis.first[static_cast<size_t>(i)] == axis.second[static_cast<size_t>(i)]
            ? 0
            : static_cast<uint16_t>(weight);
  }
}

// Source row `row` scaled across, kept for the output rows that need it.
const uint32_t* ScaledRow(SoftScaler& scaler, const uint8_t* indices, int row,
                          const uint32_t* table, int keep) {
  // Two buffered rows; a new row overwrites the buffer not holding `keep`, so the pair an output
  // row blends stays in place while the second is fetched.
  for (int b = 0; b < 2; ++b)
    if (scaler.bufferedRow[b] == row) return scaler.rowBuffer[b].data();
  const int b = scaler.bufferedRow[0] == keep ? 1 : 0;
  const SoftScaler::Axis& columns = scaler.columns;
  const uint8_t* in = indices + row * columns.source;
  uint32_t* out = scaler.rowBuffer[b].data();
  for (int x = 0; x < columns.output; ++x) {
    const uint32_t left = table[in[columns.first[static_cast<size_t>(x)]]];
    const uint32_t weight = columns.weight[static_cast<size_t>(x)];
    out[x] =
        weight == 0 ? left : Blend(left, table[in[columns.second[static_cast<size_t>(x)]]], weight);
  }
  scaler.bufferedRow[b] = row;
  return out;
}

}  // namespace

// Largest rectangle of 4:3 shape, or the source's own with squareAspect, inside the output,
// centred, sizes rounded to nearest. E.g. 1280x720 at 4:3: h = 960 is too tall, so h = 720 and w =
// 960, giving 160, 0, 960, 720.
void FitPicture(int outWidth, int outHeight, int sourceWidth, int sourceHeight, bool squareAspect,
                int rect[4]) {
  const int64_t aspectW = squareAspect ? sourceWidth : 4;
  const int64_t aspectH = squareAspect ? sourceHeight : 3;
  int64_t w = outWidth > 0 ? outWidth : 0;
  int64_t h = (w * aspectH + aspectW / 2) / aspectW;
  if (h > outHeight) {
    h = outHeight > 0 ? outHeight : 0;
    w = (h * aspectW + aspectH / 2) / aspectH;
  }
  rect[0] = static_cast<int>((outWidth - w) / 2);
  rect[1] = static_cast<int>((outHeight - h) / 2);
  rect[2] = static_cast<int>(w);
  rect[3] = static_cast<int>(h);
}

// Smallest whole factor with source * factor >= output, cut to limit / source and never below 1;
// e.g. 1000 from 320 gives 4. source must not be 0.
int CoverFactor(int output, int source, int limit) {
  int factor = (output + source - 1) / source;
  if (factor > limit / source) factor = limit / source;
  return factor < 1 ? 1 : factor;
}

// palette768 is 256 RGB triples; each value is masked to 6 bits, put through ExpandDac, shifted
// into place and ORed with alpha.
void BuildColourTable(const uint8_t* palette768, uint32_t* table, int redShift, int greenShift,
                      int blueShift, uint32_t alpha) {
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = palette768 + i * 3;
    table[i] = alpha | static_cast<uint32_t>(ExpandDac(c[0] & 63)) << redShift |
               static_cast<uint32_t>(ExpandDac(c[1] & 63)) << greenShift |
               static_cast<uint32_t>(ExpandDac(c[2] & 63)) << blueShift;
  }
}

void BuildArgbTable(const uint8_t* palette768, uint32_t* table) {
  BuildColourTable(palette768, table, 16, 8, 0, 0xFF000000u);
}

void ConvertToArgb(const uint8_t* indices, int width, int height, const uint32_t* table,
                   uint32_t* out, int outPitchPixels) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = indices + y * width;
    uint32_t* row = out + y * outPitchPixels;
    for (int x = 0; x < width; ++x) row[x] = table[in[x]];
  }
}

// Draws indices scaled to outWidth x outHeight through table. With changedRows, one flag per
// source row, an output row is redrawn only if a source row it uses changed; band returns the
// first written row and one past the last.
void SoftScale(SoftScaler* scaler, const uint8_t* indices, int width, int height,
               const uint32_t* table, const bool* changedRows, uint32_t* out, int outWidth,
               int outHeight, int pitchPixels, int band[2]) {
  band[0] = band[1] = 0;
  if (outWidth <= 0 || outHeight <= 0) return;
  if (scaler->columns.source != width || scaler->columns.output != outWidth) {
    BuildAxis(scaler->columns, width, outWidth);
    for (auto& buffer : scaler->rowBuffer) buffer.resize(static_cast<size_t>(outWidth));
  }
  BuildAxis(scaler->rows, height, outHeight);
  // Buffered rows are dropped each call, since the same row numbers may now hold other pixels.
  scaler->bufferedRow[0] = scaler->bufferedRow[1] = -1;
  const size_t rowBytes = static_cast<size_t>(outWidth) * sizeof(uint32_t);
  band[0] = outHeight;
  for (int y = 0; y < outHeight; ++y) {
    const int first = scaler->rows.first[static_cast<size_t>(y)];
    const int second = scaler->rows.second[static_cast<size_t>(y)];
    const uint32_t weight = scaler->rows.weight[static_cast<size_t>(y)];
    if (changedRows != nullptr && !changedRows[first] && (weight == 0 || !changedRows[second]))
      continue;
    if (band[0] > y) band[0] = y;
    band[1] = y + 1;
    uint32_t* target = out + static_cast<ptrdiff_t>(y) * pitchPixels;
    if (weight == 0) {
      std::memcpy(target, ScaledRow(*scaler, indices, first, table, -1), rowBytes);
    } else {
      const uint32_t* upper = ScaledRow(*scaler, indices, first, table, second);
      const uint32_t* lower = ScaledRow(*scaler, indices, second, table, first);
      for (int x = 0; x < outWidth; ++x) target[x] = Blend(upper[x], lower[x], weight);
    }
  }
  // No row was written, so the band becomes 0, 0 instead of outHeight, 0.
  if (band[1] == 0) band[0] = 0;
}

// Writes a nearest-neighbour RGB copy of what the machine shows, without the cursor, into rgb,
// which must hold width * height * 3 bytes. Graphics are enlarged 5 across and 5 or 6 down; with 6
// a 320x200 screen becomes 1600x1200, a 4:3 shape.
void ComposeScreenshot(uint8_t* rgb, int* width, int* height) {
  static uint32_t table[256];
  static uint8_t textIndices[kTextPixelWidth * kTextPixelHeight];
  BuildArgbTable(Machine.palette, table);
  const bool square = HostOptions.squareAspect;
  const uint8_t* source = ScreenMemory;
  int sourceWidth = kGraphicsWidth;
  int sourceHeight = kGraphicsHeight;
  if (Machine.mode == kTextMode) {
    RenderTextIndices(textIndices, false);
    source = textIndices;
    sourceWidth = kTextPixelWidth;
    sourceHeight = kTextPixelHeight;
    *width = kTextPixelWidth * 2;
    *height = square ? kTextPixelHeight * 2 : 960;
  } else {
    *width = kGraphicsWidth * 5;
    *height = kGraphicsHeight * (square ? 5 : 6);
  }
  for (int y = 0; y < *height; ++y) {
    // Source row is y * sourceHeight / height: with 200 rows to 1200, output rows 0..5 all read
    // row 0.
    const uint8_t* in = source + (y * sourceHeight / *height) * sourceWidth;
    uint8_t* out = rgb + static_cast<size_t>(y) * static_cast<size_t>(*width) * 3;
    for (int x = 0; x < *width; ++x) {
      const uint32_t c = table[in[x * sourceWidth / *width]];
      out[x * 3 + 0] = static_cast<uint8_t>(c >> 16);
      out[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
      out[x * 3 + 2] = static_cast<uint8_t>(c);
    }
  }
}

// With scale <= 0, picks the largest whole scale whose window stays within 90% of the desktop both
// ways; e.g. 1920x1080 without square aspect gives 4 (1280x960, as 960 * 10 <= 1080 * 9, while
// 1200 * 10 is not).
void StartWindowSize(int scale, bool squareAspect, int desktopWidth, int desktopHeight, int* width,
                     int* height) {
  const int unitHeight = squareAspect ? kGraphicsHeight : 240;
  if (scale <= 0) {
    scale = 1;
    while (kGraphicsWidth * (scale + 1) * 10 <= desktopWidth * 9 &&
           unitHeight * (scale + 1) * 10 <= desktopHeight * 9)
      ++scale;
  }
  *width = kGraphicsWidth * scale;
  *height = unitHeight * scale;
}
