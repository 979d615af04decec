// Colour-coded lines in the 4x8 font.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "draw/content.h"
#include "draw/text.h"
#include "tests/reader_fixture.h"

namespace {

// A length-prefixed line from the bytes given.
std::basic_string<uint8_t> Line(std::initializer_list<int> bytes) {
  // The first byte holds the count, so Line({'B', 0xE7}) gives the bytes 2, 'B', 0xE7, the
  // length-prefixed form DrawColourLine reads.
  std::basic_string<uint8_t> line(1, static_cast<uint8_t>(bytes.size()));
  for (int b : bytes) line += static_cast<uint8_t>(b);
  return line;
}

// Each test gets its own ReaderFixture, whose frame the drawing calls write into; CountSet counts
// its non-zero pixels.
struct TextTest : ::testing::Test {
  std::unique_ptr<ReaderFixture> f = std::make_unique<ReaderFixture>();
  TextTest() {
    // The font is cleared so only the two glyphs set below can put pixels down. Each glyph takes
    // 32 bytes from character 32 on, four bytes a row, so 24 bytes fill six rows of four.
    std::memset(GlyphFont, 0, sizeof GlyphFont);
    // 'A': a solid 4x6 block; 'B': one pixel in row 1 column 1, value 1.
    for (int i = 0; i < 24; ++i) GlyphFont[('A' - 32) * 32 + i] = 239;
    GlyphFont[('B' - 32) * 32] = 1;
  }
  int CountSet() const {
    int n = 0;
    for (uint8_t p : f->frame) n += p != 0;
    return n;
  }
};

}  // namespace

TEST_F(TextTest, EmptyLineDrawsNothingAndKeepsTheColour) {
  TextColour = 5;
  DrawColourLine(0, 0, Line({}).data());
  EXPECT_EQ(CountSet(), 0);
  EXPECT_EQ(TextColour, 5);
}

TEST_F(TextTest, ColourCodesAloneOnlySetTheColour) {
  DrawColourLine(0, 0, Line({0xE3, 0xE9, 0xEE}).data());
  EXPECT_EQ(CountSet(), 0);
  EXPECT_EQ(TextColour, 14);
}

TEST_F(TextTest, ColourCodesTakeNoRoom) {
  // The expectations here read a set pixel in colour c as 240 + c: the first B, before any code,
  // gives 240, and after 0xE7 (colour 7) the second gives 247.
  DrawColourLine(10, 20, Line({'B', 0xE7, 'B'}).data());
  // pen 10: B's pixel at column 11, row 21; the second B 4 pixels further
  EXPECT_EQ(f->frame[21 * 320 + 11], 240);
  EXPECT_EQ(f->frame[21 * 320 + 15], 247);
  EXPECT_EQ(CountSet(), 2);
}

// The colour is kept between calls: the first line leaves colour 3, so the second line's first B
// comes out as 243 until 0xEF switches it to 255.
TEST_F(TextTest, CharactersBeforeTheFirstCodeTakeTheColourLeftBefore) {
  DrawColourLine(0, 0, Line({0xE3, 'B'}).data());
  DrawColourLine(0, 10, Line({'B', 0xEF, 'B'}).data());
  EXPECT_EQ(f->frame[11 * 320 + 1], 243);
  EXPECT_EQ(f->frame[11 * 320 + 5], 255);
}

// Four characters from pen 7 cover columns 8 to 23: the one-pixel offset moves the start to 8, and
// 4 × 4 = 16 columns end at 7 + 16. The space leaves columns 12 to 15 empty.
TEST_F(TextTest, ALineOfNCharactersCoversFourNPixels) {
  DrawColourLine(7, 30, Line({'A', ' ', 'A', 'A'}).data());
  int left = 320, right = -1;
  for (int x = 0; x < 320; ++x)
    if (f->frame[31 * 320 + x]) left = std::min(left, x), right = std::max(right, x);
  EXPECT_EQ(left, 8);
  EXPECT_EQ(right, 7 + 16);
  EXPECT_EQ(f->frame[31 * 320 + 12], 0);  // the space
  EXPECT_EQ(f->frame[37 * 320 + 8], 0);   // rows 7 and 8 of A are empty
  EXPECT_EQ(f->frame[36 * 320 + 8], 240);
}

// A full eight-row A drawn at 192 would need rows 193 to 200; row 200 lies past the frame, so
// seven rows of four pixels, 28 in all, are set.
TEST_F(TextTest, NothingIsDrawnBelowTheLastRow) {
  for (int i = 0; i < 32; ++i) GlyphFont[('A' - 32) * 32 + i] = 239;
  DrawColourLine(0, 192, Line({'A'}).data());
  EXPECT_EQ(f->frame[199 * 320 + 1], 240);  // glyph row 7 is row 199
  EXPECT_EQ(CountSet(), 7 * 4);
}

TEST(GlyphFontBuild, DotAndBlankCodesAfterTheData) {
  BuildGlyphFont();
  // In glyph 249 only byte 9 is set, which is row 2, column 1 counting from 0 at four bytes a row;
  // every byte from glyph 250 to the font's end stays zero.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(GlyphFont[(249 - 32) * 32 + i] != 0, i == 9) << i;
  for (int i = (250 - 32) * 32; i < kGlyphFontBytes; ++i) ASSERT_EQ(GlyphFont[i], 0) << i;
}

namespace {

// A small fixed generator, so that every run draws the same lines.
struct Lcg {
  // Next returns the top eight bits of the state, 0 to 255, so the "< 128" test below is an even
  // chance.
  uint32_t state;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 24;
  }
};

// Lines of every kind of byte: letters, spaces, control characters,
// colour codes and the codes above them, short and long, some running
// past the row's end.
std::vector<std::basic_string<uint8_t>> MixedLines(Lcg& random) {
  std::vector<std::basic_string<uint8_t>> lines;
  // The lengths sit around multiples of 4, 8 and 16 and around 80, where 80 characters of four
  // pixels fill the 320-pixel row; 255 is the largest count one prefix byte holds.
  for (int length : {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 60, 79, 80, 81, 84, 96, 130, 255}) {
    std::basic_string<uint8_t> line(1, static_cast<uint8_t>(length));
    for (int i = 0; i < length; ++i) {
      // Of eight kinds: 0 is a space, 1 a control byte 0 to 31, 2 a colour code 224 to 239, 3 a
      // byte 240 to 255, and 4 to 7 a byte 33 to 223.
      const uint32_t kind = random.Next() % 8;
      uint32_t b = kind == 0   ? ' '
                   : kind == 1 ? random.Next() % 32
                   : kind == 2 ? 224 + random.Next() % 16
                   : kind == 3 ? 240 + random.Next() % 16
                               : 33 + random.Next() % 191;
      line += static_cast<uint8_t>(b);
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

TEST_F(TextTest, EveryKernelDrawsThePortableKernelsBytes) {
  // Glyph bytes half empty, the others any value, over a frame of its own
  // pattern, so that both sides of the mask show.
  Lcg random{11};
  for (uint8_t& g : GlyphFont) g = random.Next() < 128 ? 0 : static_cast<uint8_t>(random.Next());
  std::vector<uint8_t> under(kFrameBytes);
  // The background gets a pattern of its own, so a kernel that writes over unset pixels shows up
  // as a difference.
  for (uint8_t& p : under) p = static_cast<uint8_t>(random.Next());
  const auto lines = MixedLines(random);
  std::vector<uint8_t> expected(kFrameBytes);

  const TextKernel kernels[] = {TextKernel::kSse2};
  int compared = 0;
  for (TextKernel kernel : kernels) {
    if (!TextKernelAvailable(kernel)) continue;
    for (const auto& line : lines)
      for (int x : {-5, -2, -1, 0, 1, 3, 20, 100, 200, 303, 313, 316, 319})
        for (int y : {-12, -9, -8, -7, -3, 0, 5, 100, 185, 190, 191, 192, 195, 198, 199, 200}) {
          const auto colour = static_cast<uint16_t>(random.Next() % 16);
          // Each draw starts again from the same background and colour, so both kernels see the
          // same input.
          auto draw = [&](TextKernel k) {
            std::memcpy(f->frame, under.data(), kFrameBytes);
            TextColour = colour;
            DrawColourLineWith(k, static_cast<int16_t>(x), static_cast<int16_t>(y), line.data());
          };
          draw(TextKernel::kPortable);
          std::memcpy(expected.data(), f->frame, kFrameBytes);
          // The colour left after the line is compared as well, since colour codes inside the line
          // change it.
          const uint16_t expectedColour = TextColour;
          draw(kernel);
          ASSERT_EQ(std::memcmp(f->frame, expected.data(), kFrameBytes), 0)
              << "kernel " << int(kernel) << " line of " << int(line[0]) << " at " << x << "," << y;
          ASSERT_EQ(TextColour, expectedColour) << "kernel " << int(kernel);
          ++compared;
        }
  }
#if defined(__x86_64__)
  // x has 13 positions and y has 16, so with the 20 lines every one of the 4160 combinations must
  // be compared on x86-64; elsewhere no kernel is checked.
  EXPECT_GE(compared, static_cast<int>(lines.size()) * 13 * 16);
#else
  EXPECT_EQ(compared, 0);
#endif
}

// With the real font, every info line is drawn over one another at the same y, then the status
// line at x 20, over a frame filled with 9 so that unset pixels show.
TEST_F(TextTest, EveryKernelDrawsTheInfoTextAsThePortableKernel) {
  BuildGlyphFont();
  std::vector<uint8_t> expected(kFrameBytes);
  int compared = 0;
  for (TextKernel kernel : {TextKernel::kSse2}) {
    if (!TextKernelAvailable(kernel)) continue;
    for (int y : {0, 13, 100, 192}) {
      auto draw = [&](TextKernel k) {
        std::memset(f->frame, 9, kFrameBytes);
        TextColour = 0;
        for (const auto& line : InfoLines) DrawColourLineWith(k, 0, static_cast<int16_t>(y), line);
        DrawColourLineWith(k, 20, static_cast<int16_t>(y), StatusLine);
      };
      draw(TextKernel::kPortable);
      std::memcpy(expected.data(), f->frame, kFrameBytes);
      draw(kernel);
      ASSERT_EQ(std::memcmp(f->frame, expected.data(), kFrameBytes), 0)
          << "kernel " << int(kernel) << " y " << y;
      ++compared;
    }
  }
#if defined(__x86_64__)
  EXPECT_GE(compared, 4);
#endif
}

// The fastest kernel must be usable, SSE2 is chosen whenever it is available, and the portable
// kernel is always available.
TEST_F(TextTest, TheFastestKernelIsAnAvailableOne) {
  const TextKernel fastest = FastestTextKernel();
  EXPECT_TRUE(TextKernelAvailable(fastest));
  if (TextKernelAvailable(TextKernel::kSse2)) {
    EXPECT_EQ(fastest, TextKernel::kSse2);
  }
  EXPECT_TRUE(TextKernelAvailable(TextKernel::kPortable));
}
