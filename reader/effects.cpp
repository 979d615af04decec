#include "reader/effects.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "machine/services.h"
#include "reader/state.h"

namespace {

inline uint8_t Cool(unsigned a, unsigned b, unsigned c, unsigned d) {
  unsigned v = (a + b + c + d) >> 2;
  return static_cast<uint8_t>(v - (v != 0));
}

// Cools the cells first..last of one row from the row below; the cells of
// a row are independent of each other apart from column 0.
inline void CoolRun(uint8_t* cell, int first, int last) {
  int q = first;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi16(1);
  for (; q + 15 <= last; q += 16) {
    auto load = [&](int at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell + at)); };
    __m128i a = load(q + 319), b = load(q + 320), c = load(q + 321), d = load(q);
    __m128i low = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                                _mm_add_epi16(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero)));
    __m128i high = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)),
                                 _mm_add_epi16(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero)));
    low = _mm_subs_epu16(_mm_srli_epi16(low, 2), one);
    high = _mm_subs_epu16(_mm_srli_epi16(high, 2), one);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + q), _mm_packus_epi16(low, high));
  }
#endif
  for (; q <= last; ++q) cell[q] = Cool(cell[q + 319], cell[q + 320], cell[q + 321], cell[q]);
}

// The seeded cells: the last cell of the second-to-last row and the first
// 319 of the last row.
constexpr int kSeedFirst = RowStart(kFireRows - 1) - 1;
constexpr int kSeedLast = RowStart(kFireRows - 1, kRowBytes - 2);
// One pass cools at most this many cells.
constexpr int kCellsPerPass = RowStart(80);

// Cells at offset kFireBytes and beyond read as 0.
inline unsigned CellOrZero(int offset) { return offset < kFireBytes ? FireBuffer[offset] : 0u; }

}  // namespace

void FireStep(bool seed, uint16_t start) {
  uint8_t* cell = FireBuffer;
  if (seed) {
    for (int p = kSeedFirst; p <= kSeedLast; ++p)
      if (Random(4) == 1) cell[p] = static_cast<uint8_t>(225 * Random(3));
  }
  int p = start;
  int end = start - (kCellsPerPass - 1);
  if (end < 0) end = 0;
  // Near the bottom the cells below the buffer read as 0.
  for (; p >= end && p >= kSeedFirst; --p)
    if (p < kFireBytes)
      cell[p] = Cool(CellOrZero(p + 319), CellOrZero(p + 320), CellOrZero(p + 321), cell[p]);
  // The pass runs from high offsets to low ones, in place: each cell takes
  // the new values of the row below. Within a row only column 0 depends on
  // another cell of the same row (its left neighbour wraps to column 319),
  // so columns 1 to 319 of a row are independent of each other.
  while (p >= end) {
    int rowStart = p - p % kRowBytes;
    int low = rowStart > end ? rowStart : end;
    CoolRun(cell, low == rowStart ? low + 1 : low, p);
    if (low == rowStart)
      cell[low] = Cool(cell[low + 319], cell[low + 320], cell[low + 321], cell[low]);
    p = low - 1;
  }
}

void SetupPalette() {
  for (int i = 1; i <= 64; ++i) {
    auto v = static_cast<uint8_t>(i - 1);
    SetPaletteEntry(static_cast<uint8_t>(i), v, 0, 0);
    SetPaletteEntry(static_cast<uint8_t>(i + 64), 63, v, 0);
    SetPaletteEntry(static_cast<uint8_t>(i + 128), 63, 63, v);
    SetPaletteEntry(static_cast<uint8_t>((i + 192) % 256), 63, 63, 63);
  }
  SetPaletteEntry(0, 0, 0, 0);
  static const uint8_t kTextColours[14][3] = {
      {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21},
      {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 0}};
  for (int n = 1; n <= 14; ++n)
    SetPaletteEntry(static_cast<uint8_t>(240 + n), kTextColours[n - 1][0], kTextColours[n - 1][1],
                    kTextColours[n - 1][2]);
}

void ScalePalette(uint8_t factor) {
  for (int e = 0; e < 256; ++e) {
    const uint8_t* c = &SavedPalette[e * 3];
    SetPaletteEntry(static_cast<uint8_t>(e), static_cast<uint8_t>(factor * c[0] / 64),
                    static_cast<uint8_t>(factor * c[1] / 64), static_cast<uint8_t>(factor * c[2] / 64));
  }
}

