// Fitting, scaling and composing the window's picture.
#include "picture/scaler.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "machine/machine_state.h"
#include "picture/text_render.h"

namespace {

// a * (256 - w) + b * w, rounded, per byte: SSE2 on 16-bit lanes. The
// largest sum, 255 * 256 + 128, still fits a lane.
inline __m128i BlendLanes(__m128i a, __m128i b, __m128i weight, __m128i inverse) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  const __m128i low = _mm_srli_epi16(
      _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), inverse),
                                  _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), weight)),
                    half),
      8);
  return low;
}

// Four pixels of a and b blended, the first two with the weights in
// `weightLow`, the others with those in `weightHigh` (a weight for each
// 16-bit lane).
inline __m128i Blend4(__m128i a, __m128i b, __m128i weightLow, __m128i weightHigh) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(256);
  const __m128i low = BlendLanes(a, b, weightLow, _mm_sub_epi16(full, weightLow));
  const __m128i high = BlendLanes(_mm_unpackhi_epi64(a, zero), _mm_unpackhi_epi64(b, zero),
                                  weightHigh, _mm_sub_epi16(full, weightHigh));
  return _mm_packus_epi16(low, high);
}

void BuildAxis(SoftScaler::Axis& axis, int source, int output) {
  if (axis.source == source && axis.output == output) return;
  axis.source = source;
  axis.output = output;
  axis.first.resize(static_cast<size_t>(output));
  axis.second.resize(static_cast<size_t>(output));
  axis.weight.resize(static_cast<size_t>(output));
  axis.blendAt.clear();
  axis.blendLanes.clear();
  axis.runs.assign(static_cast<size_t>(source), 0);
  axis.repeatsOnly = true;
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
    if (weight == 256) {
      ++at;
      weight = 0;
    }
    const int64_t next = at + 1 < scaled ? at + 1 : scaled - 1;
    const auto i_ = static_cast<size_t>(i);
    axis.first[i_] = static_cast<uint16_t>(at / factor);
    axis.second[i_] = static_cast<uint16_t>(next / factor);
    axis.weight[i_] = axis.first[i_] == axis.second[i_] ? 0 : static_cast<uint16_t>(weight);
    if (axis.weight[i_] != 0) {
      axis.repeatsOnly = false;
      axis.blendAt.push_back(static_cast<uint16_t>(i));
      const auto w = static_cast<int16_t>(axis.weight[i_]);
      axis.blendLanes.insert(axis.blendLanes.end(), 4, static_cast<int16_t>(256 - w));
      axis.blendLanes.insert(axis.blendLanes.end(), 4, w);
    }
    ++axis.runs[axis.first[i_]];
  }
}

// One source row across: each source pixel repeated, and the output pixels
// that fall between two source pixels blended from both.
void ScaleAcross(const SoftScaler::Axis& columns, const uint32_t* colours, uint32_t* out) {
  // The usual windows repeat every pixel alike (1280 and 960 wide: 4 and
  // 3 times): four source pixels become whole vectors by shuffles.
  const int every = columns.output % columns.source == 0 ? columns.output / columns.source : 0;
  if (columns.repeatsOnly && (every == 2 || every == 3 || every == 4)) {
    const auto* in = reinterpret_cast<const __m128i*>(colours);
    auto* at = reinterpret_cast<__m128i*>(out);
    int i = 0;
    for (; i + 4 <= columns.source; i += 4, ++in) {
      const __m128i v = _mm_loadu_si128(in);
      if (every == 2) {
        _mm_storeu_si128(at++, _mm_unpacklo_epi32(v, v));
        _mm_storeu_si128(at++, _mm_unpackhi_epi32(v, v));
      } else if (every == 3) {
        _mm_storeu_si128(at++, _mm_shuffle_epi32(v, 0x40));  // 0 0 0 1
        _mm_storeu_si128(at++, _mm_shuffle_epi32(v, 0xA5));  // 1 1 2 2
        _mm_storeu_si128(at++, _mm_shuffle_epi32(v, 0xFE));  // 2 3 3 3
      } else {
        _mm_storeu_si128(at++, _mm_shuffle_epi32(v, 0x00));
        _mm_storeu_si128(at++, _mm_shuffle_epi32(v, 0x55));
        _mm_storeu_si128(at++, _mm_shuffle_epi32(v, 0xAA));
        _mm_storeu_si128(at++, _mm_shuffle_epi32(v, 0xFF));
      }
    }
    for (uint32_t* tail = reinterpret_cast<uint32_t*>(at); i < columns.source; ++i)
      for (int k = 0; k < every; ++k) *tail++ = colours[i];
    return;
  }
  if (columns.repeatsOnly) {
    uint32_t* at = out;
    for (int i = 0; i < columns.source; ++i) {
      const uint32_t colour = colours[i];
      int run = columns.runs[static_cast<size_t>(i)];
      const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
      for (; run >= 4; run -= 4, at += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(at), four);
      for (; run > 0; --run) *at++ = colour;
    }
    return;
  }
  // Most output pixels show one source pixel: every source pixel goes over
  // its run, four pixels a store, the last store reaching into the next run
  // or the row's spare pixels. Then the pixels between two source pixels
  // are blended over them, each from the pair colours[i], colours[i + 1].
  uint32_t* at = out;
  const uint16_t* runs = columns.runs.data();
  for (int i = 0, source = columns.source; i < source; ++i) {
    const __m128i four = _mm_set1_epi32(static_cast<int>(colours[i]));
    const int run = runs[i];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), four);
    for (int k = 4; k < run; k += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(at + k), four);
    at += run;
  }
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  const uint16_t* first = columns.first.data();
  const auto* lanes = reinterpret_cast<const __m128i*>(columns.blendLanes.data());
  for (const uint16_t x : columns.blendAt) {
    const __m128i pair = _mm_unpacklo_epi8(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(colours + first[x])), zero);
    const __m128i products = _mm_mullo_epi16(pair, _mm_loadu_si128(lanes++));
    const __m128i sum =
        _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(products, _mm_unpackhi_epi64(products, zero)),
                                     half),
                       8);
    out[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, zero)));
  }
}

// Two scaled rows blended down into `out` with one weight.
void BlendRows(const uint32_t* upper, const uint32_t* lower, uint32_t weight, uint32_t* out,
               int width) {
  const __m128i w = _mm_set1_epi16(static_cast<int16_t>(weight));
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), Blend4(a, b, w, w));
  }
  for (; x < width; ++x) {
    const __m128i a = _mm_cvtsi32_si128(static_cast<int>(upper[x]));
    const __m128i b = _mm_cvtsi32_si128(static_cast<int>(lower[x]));
    out[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(Blend4(a, b, w, w)));
  }
}

// Rows that the X server widens keep their width.
bool KeepsWidth(const SoftScaler::Axis& columns) { return columns.output == columns.source; }

// Source row `row` through the colour table and scaled across, both kept
// for the output rows that need them; returns the buffer's number.
int BufferRow(SoftScaler& scaler, const uint8_t* indices, int row, const uint32_t* table, int keep) {
  for (int b = 0; b < 2; ++b)
    if (scaler.bufferedRow[b] == row) return b;
  const int b = scaler.bufferedRow[0] == keep ? 1 : 0;
  const SoftScaler::Axis& columns = scaler.columns;
  const uint8_t* in = indices + row * columns.source;
  uint32_t* colours = scaler.rowColours[b].data();
  // A local bound: the stores into `colours` could otherwise alias it.
  const int width = columns.source;
  for (int x = 0; x < width; ++x) colours[x] = table[in[x]];
  if (!KeepsWidth(columns)) ScaleAcross(columns, colours, scaler.rowBuffer[b].data());
  scaler.bufferedRow[b] = row;
  return b;
}

// Buffer b's row as it goes out: the source colours themselves where the
// width stays.
const uint32_t* ScaledRow(const SoftScaler& scaler, int b) {
  return KeepsWidth(scaler.columns) ? scaler.rowColours[b].data() : scaler.rowBuffer[b].data();
}

// Copies a row with non-temporal stores: the lines go to memory without
// first being read in, and do not push the scaler's rows out of the cache.
void StreamRow(uint32_t* target, const uint32_t* source, int width) {
  int x = 0;
  for (; x < width && (reinterpret_cast<uintptr_t>(target + x) & 15) != 0; ++x)
    target[x] = source[x];
  for (; x + 4 <= width; x += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(target + x),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x)));
  for (; x < width; ++x) target[x] = source[x];
}

}  // namespace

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

int CoverFactor(int output, int source, int limit) {
  int factor = (output + source - 1) / source;
  if (factor > limit / source) factor = limit / source;
  return factor < 1 ? 1 : factor;
}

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

void SoftScale(SoftScaler* scaler, const uint8_t* indices, int width, int height,
               const uint32_t* table, const bool* changedRows, uint32_t* out, int outWidth,
               int outHeight, int pitchPixels, int band[2]) {
  band[0] = band[1] = 0;
  if (outWidth <= 0 || outHeight <= 0) return;
  if (scaler->columns.source != width || scaler->columns.output != outWidth) {
    BuildAxis(scaler->columns, width, outWidth);
    // One more colour than the row: a pair read at the last pixel.
    scaler->colours.assign(static_cast<size_t>(width) + 1, 0);
    for (auto& buffer : scaler->rowColours) buffer.assign(static_cast<size_t>(width) + 1, 0);
    // Four spare pixels: a source pixel that covers no output pixel (the
    // picture made smaller) still stores four at the end of the row.
    for (auto& buffer : scaler->rowBuffer) buffer.resize(static_cast<size_t>(outWidth) + 4);
    scaler->blended.resize(static_cast<size_t>(outWidth));
  }
  BuildAxis(scaler->rows, height, outHeight);
  scaler->bufferedRow[0] = scaler->bufferedRow[1] = -1;
  const size_t rowBytes = static_cast<size_t>(outWidth) * sizeof(uint32_t);
  band[0] = outHeight;
  for (int y = 0; y < outHeight; ++y) {
    const int first = scaler->rows.first[static_cast<size_t>(y)];
    const int second = scaler->rows.second[static_cast<size_t>(y)];
    const uint32_t weight = scaler->rows.weight[static_cast<size_t>(y)];
    if (changedRows != nullptr && !OutputRowChanged(*scaler, changedRows, y)) continue;
    if (band[0] > y) band[0] = y;
    band[1] = y + 1;
    uint32_t* target = out + static_cast<ptrdiff_t>(y) * pitchPixels;
    if (weight == 0) {
      const int b = BufferRow(*scaler, indices, first, table, -1);
      if (scaler->stream)
        StreamRow(target, ScaledRow(*scaler, b), outWidth);
      else
        std::memcpy(target, ScaledRow(*scaler, b), rowBytes);
      continue;
    }
    const int upper = BufferRow(*scaler, indices, first, table, second);
    const int lower = BufferRow(*scaler, indices, second, table, first);
    uint32_t* const shown = target;
    if (scaler->stream) target = scaler->blended.data();
    if (scaler->columns.repeatsOnly) {
      // Blending and repeating commute: blend the source pixels, then
      // repeat them, a fraction of the work.
      const bool keepsWidth = KeepsWidth(scaler->columns);
      BlendRows(scaler->rowColours[upper].data(), scaler->rowColours[lower].data(), weight,
                keepsWidth ? target : scaler->colours.data(), width);
      if (!keepsWidth) ScaleAcross(scaler->columns, scaler->colours.data(), target);
    } else {
      BlendRows(scaler->rowBuffer[upper].data(), scaler->rowBuffer[lower].data(), weight, target,
                outWidth);
    }
    if (scaler->stream) StreamRow(shown, target, outWidth);
  }
  if (scaler->stream) _mm_sfence();
  if (band[1] == 0) band[0] = 0;
}

bool OutputRowChanged(const SoftScaler& scaler, const bool* changedRows, int y) {
  const auto at = static_cast<size_t>(y);
  return changedRows[scaler.rows.first[at]] ||
         (scaler.rows.weight[at] != 0 && changedRows[scaler.rows.second[at]]);
}

void ComposeScreenshot(const uint8_t* indices, bool text, const uint8_t* palette768,
                       bool squareAspect, uint8_t* rgb, int* width, int* height) {
  uint32_t table[256];
  BuildArgbTable(palette768, table);
  const bool square = squareAspect;
  const uint8_t* source = indices;
  int sourceWidth = kScreenWidth;
  int sourceHeight = kScreenHeight;
  if (text) {
    sourceWidth = kTextPixelWidth;
    sourceHeight = kTextPixelHeight;
    *width = kTextPixelWidth * 2;
    *height = square ? kTextPixelHeight * 2 : kTextPixelWidth * 2 * 3 / 4;
  } else {
    *width = kScreenWidth * 5;
    *height = kScreenHeight * (square ? 5 : 6);
  }
  for (int y = 0; y < *height; ++y) {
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

void StartWindowSize(int scale, bool squareAspect, int desktopWidth, int desktopHeight, int* width,
                     int* height) {
  const int unitHeight = squareAspect ? kScreenHeight : 240;
  if (scale <= 0) {
    scale = 1;
    while (kScreenWidth * (scale + 1) * 10 <= desktopWidth * 9 &&
           unitHeight * (scale + 1) * 10 <= desktopHeight * 9)
      ++scale;
  }
  *width = kScreenWidth * scale;
  *height = unitHeight * scale;
}
