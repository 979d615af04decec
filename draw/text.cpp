#include "draw/text.h"

#include <cstring>

#include "draw/buffers.h"
#include "draw/content.h"

#if defined(__SSE2__)
#define TEXT_SSE2 1
#include <emmintrin.h>
#else
#define TEXT_SSE2 0
#endif

void BuildGlyphFont() {
  std::memset(GlyphFont, 0, sizeof GlyphFont);
  // Codes 32 to 248 as stored; the data ends inside the glyph of 249.
  std::memcpy(GlyphFont, FontData, (249 - 32) * 32);
  // 249 is a single dot in row 3, column 2: byte 9 of its glyph.
  GlyphFont[(249 - 32) * 32 + 9] = 239;
}

namespace {

// One row of a glyph at `offset`: set pixels take the colour, empty ones
// keep what lies beneath; nothing goes past the frame's last byte.
inline void PutGlyphRow(int offset, const uint8_t* glyphRow, uint32_t colour) {
  uint32_t pixels;
  std::memcpy(&pixels, glyphRow, 4);
  if (pixels == 0) return;
  if (offset + 4 > kFrameBytes) {
    for (int k = 0; k < 4; ++k)
      if (glyphRow[k] != 0 && offset + k < kFrameBytes)
        FrameBuffer[offset + k] = static_cast<uint8_t>(colour);
    return;
  }
  uint32_t high = ((pixels & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | pixels;
  uint32_t mask = ((high & 0x80808080u) >> 7) * 0xFFu;
  uint32_t target;
  std::memcpy(&target, FrameBuffer + offset, 4);
  target = (target & ~mask) | (colour & mask);
  std::memcpy(FrameBuffer + offset, &target, 4);
}

// Character by character, each glyph's rows top down: any line anywhere.
void DrawPortable(int16_t x, int16_t y, const uint8_t* line) {
  int length = line[0];
  int penX = x;
  for (int i = 1; i <= length; ++i) {
    uint8_t b = line[i];
    if (IsColourCode(b)) {
      TextColour = static_cast<uint16_t>(b - kFirstColourCode);
      continue;
    }
    if (b != ' ' && b >= 32) {
      const uint8_t* glyph = &GlyphFont[(b - 32) * 32];
      const uint32_t colour = 0x01010101u * static_cast<uint8_t>(240 + TextColour);
      for (int j = 1; j <= 8; ++j) {
        int row = y + j;
        // nothing is drawn below the frame's last row (or above its first)
        if (row >= kFrameRows) break;
        if (row < 0) continue;
        PutGlyphRow(RowTable[row] + penX + 1, glyph + (j - 1) * 4, colour);
      }
    }
    penX += 4;
  }
}

#if TEXT_SSE2
// The characters of a line that lies within one frame row, read once:
// each place's character code and colour. A code of 32 or under (a space,
// a control character) draws nothing, and neither do the places after the
// last, which are 0 to the end of the last block.
constexpr int kMaxPlaces = kRowBytes / 4;
constexpr int kBlockPlaces = 4;
alignas(16) const uint8_t kBlankGlyph[32] = {};

struct LinePlaces {
  int count;
  // room for a 16-byte copy that starts at the last place
  alignas(16) uint8_t code[kMaxPlaces + 32];
  alignas(16) uint8_t ink[kMaxPlaces + 32];
};

inline const uint8_t* GlyphOf(uint8_t code) {
  return code > ' ' ? &GlyphFont[(code - 32) * 32] : kBlankGlyph;
}

// False, with nothing changed, for a line that does not lie within one
// frame row (the reader's and the form's all do): such a line goes the
// portable way, which is the reference for any line. Sixteen bytes at a
// time are copied up to the next colour code, which are few.
bool ReadPlaces(int16_t x, const uint8_t* line, LinePlaces* places) {
  if (x + 1 < 0) return false;
  const int length = line[0];
  const __m128i codeBits = _mm_set1_epi8(static_cast<char>(0xF0));
  const __m128i codeHigh = _mm_set1_epi8(static_cast<char>(kFirstColourCode));
  uint16_t colour = TextColour;
  int p = 0;
  int i = 1;
  while (i <= length) {
    if (p > kMaxPlaces) return false;
    if (i + 15 <= length) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
      const int codes =
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(bytes, codeBits), codeHigh));
      const int plain = codes != 0 ? __builtin_ctz(static_cast<unsigned>(codes)) : 16;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(places->code + p), bytes);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(places->ink + p),
                      _mm_set1_epi8(static_cast<char>(240 + colour)));
      p += plain;
      i += plain;
      if (plain < 16) colour = static_cast<uint16_t>(line[i++] - kFirstColourCode);
      continue;
    }
    const uint8_t b = line[i++];
    if (IsColourCode(b)) {
      colour = static_cast<uint16_t>(b - kFirstColourCode);
      continue;
    }
    places->code[p] = b;
    places->ink[p] = static_cast<uint8_t>(240 + colour);
    ++p;
  }
  if (x + 1 + 4 * p > kRowBytes) return false;
  places->count = p;
  for (int k = p; k % kBlockPlaces != 0; ++k) places->code[k] = 0;
  TextColour = colour;
  return true;
}

// Where each glyph row of the line's first place lands, for the rows that
// lie on the frame (first to last, of 0 to 7), taken once a line into
// locals: the stores into the frame could otherwise be any byte, the
// row table's and the frame pointer's too, and each would be read again.
struct LineRows {
  int first;
  int last;
  int offset[8];
};
LineRows RowsOnFrame(int16_t x, int16_t y) {
  LineRows rows{y + 1 < 0 ? -(y + 1) : 0, y + 8 < kFrameRows ? 7 : kFrameRows - 2 - y, {}};
  for (int j = rows.first; j <= rows.last; ++j) rows.offset[j] = RowTable[y + 1 + j] + x + 1;
  return rows;
}

// A block whose bytes would run past the frame's end, one place at a time.
void PutBlockRow(const LinePlaces& places, int p, int inBlock, int offset, int glyphRow) {
  for (int k = 0; k < inBlock; ++k)
    PutGlyphRow(offset + 4 * k, GlyphOf(places.code[p + k]) + 4 * glyphRow,
                0x01010101u * places.ink[p + k]);
}

// Four places at a time: their glyphs' rows 0 to 3 and 4 to 7 turned from
// one register per character into one register per row.
void DrawSse2(int16_t x, int16_t y, const uint8_t* line) {
  LinePlaces places;
  if (!ReadPlaces(x, line, &places)) {
    DrawPortable(x, y, line);
    return;
  }
  const LineRows rows = RowsOnFrame(x, y);
  uint8_t* const frame = FrameBuffer;
  for (int p = 0; p < places.count; p += 4) {
    __m128i row[8];
    for (int half = 0; half < 2; ++half) {
      auto load = [&](int k) {
        return _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(GlyphOf(places.code[p + k]) + 16 * half));
      };
      const __m128i a0 = load(0), a1 = load(1), a2 = load(2), a3 = load(3);
      const __m128i t0 = _mm_unpacklo_epi32(a0, a1), t1 = _mm_unpackhi_epi32(a0, a1);
      const __m128i t2 = _mm_unpacklo_epi32(a2, a3), t3 = _mm_unpackhi_epi32(a2, a3);
      row[4 * half] = _mm_unpacklo_epi64(t0, t2);
      row[4 * half + 1] = _mm_unpackhi_epi64(t0, t2);
      row[4 * half + 2] = _mm_unpacklo_epi64(t1, t3);
      row[4 * half + 3] = _mm_unpackhi_epi64(t1, t3);
    }
    // each place's colour byte four times
    uint32_t inks;
    std::memcpy(&inks, places.ink + p, 4);
    __m128i colour = _mm_cvtsi32_si128(static_cast<int>(inks));
    colour = _mm_unpacklo_epi8(colour, colour);
    colour = _mm_unpacklo_epi16(colour, colour);
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
      if (j < rows.first || j > rows.last) continue;
      const int offset = rows.offset[j] + 4 * p;
      if (offset + 16 > kFrameBytes) {
        PutBlockRow(places, p, 4, offset, j);
        continue;
      }
      const __m128i clear = _mm_cmpeq_epi8(row[j], _mm_setzero_si128());
      auto* out = reinterpret_cast<__m128i*>(frame + offset);
      _mm_storeu_si128(out, _mm_or_si128(_mm_andnot_si128(clear, colour),
                                         _mm_and_si128(clear, _mm_loadu_si128(out))));
    }
  }
}

#endif

}  // namespace

bool TextKernelAvailable(TextKernel kernel) {
  switch (kernel) {
    case TextKernel::kPortable:
      return true;
    case TextKernel::kSse2:
      return TEXT_SSE2 != 0;
  }
  return false;
}

TextKernel FastestTextKernel() {
  static const TextKernel fastest = [] {
    if (TextKernelAvailable(TextKernel::kSse2)) return TextKernel::kSse2;
    return TextKernel::kPortable;
  }();
  return fastest;
}

void DrawColourLineWith(TextKernel kernel, int16_t x, int16_t y, const uint8_t* line) {
  switch (kernel) {
#if TEXT_SSE2
    case TextKernel::kSse2:
      DrawSse2(x, y, line);
      return;
#else
    case TextKernel::kSse2:
#endif
    case TextKernel::kPortable:
      DrawPortable(x, y, line);
      return;
  }
}

void DrawColourLine(int16_t x, int16_t y, const uint8_t* line) {
  DrawColourLineWith(FastestTextKernel(), x, y, line);
}
