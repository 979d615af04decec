// A shot taken in text mode is the page as the window shows it: every cell
// in its foreground and background colours through the current palette.
#include <gtest/gtest.h>

#include <string>

#include "machine/machine_state.h"
#include "capture/recorder.h"
#include "tests/fake_host.h"
#include "tests/png_read.h"
#include "tests/run_util.h"

namespace {

// An empty flag table, just its null terminator, for the probe program.
constexpr ProgramFlag kNoFlags[] = {{nullptr, nullptr, nullptr}};

// Writes one cell straight into the text page: the character byte, then the attribute byte, two
// bytes per cell.
void Put(int row, int column, uint8_t character, uint8_t attribute) {
  Machine.textPage[(row * kTextColumns + column) * 2] = character;
  Machine.textPage[(row * kTextColumns + column) * 2 + 1] = attribute;
}

TEST(Shots, TextModeShotIsThePageThroughThePalette) {
  FakeHost host;
  const std::string dir = MakeTempDir("text-shot");
  RecorderSettings outputs;
  // The shot list "1" asks for frame 1 only, written to dir as probe-000001.png.
  outputs.shotList = "1";
  outputs.shotDir = dir;
  ProgramInfo info{};
  info.name = "probe";
  info.flags = kNoFlags;
  std::string error;
  ASSERT_TRUE(StartRecorder(info, outputs, error)) << error;

  // The fake host starts in text mode, which this shot needs.
  ASSERT_EQ(Machine.mode, kTextMode);
  Put(2, 3, 'A', 0x1E);     // yellow on blue
  Put(10, 40, 0xDB, 0x4F);  // a full block, white on red
  Put(24, 0, 'z', 0x02);    // green on black, in the last row
  // The cell under the cursor is left out of the check below.
  Machine.cursorRow = 12;
  Machine.cursorColumn = 70;
  // Blue is shown as magenta now: the shot must go through the palette.
  Machine.palette[1 * 3 + 0] = 63;
  Machine.palette[1 * 3 + 1] = 0;
  Machine.palette[1 * 3 + 2] = 63;
  RecordFrame(1);
  FinishRecorder(1, 0);

  PngImage shot;
  ASSERT_TRUE(ReadPng(dir + "/probe-000001.png", shot, error)) << error;
  ASSERT_EQ(shot.width, 720);  // 80 cells of 9 dots
  ASSERT_EQ(shot.height, 400);
  ASSERT_EQ(shot.colourType, 2);

  // Turns a text colour index into 24-bit RGB through kTextColourEntry and the palette, widening
  // each 6-bit component by (c << 2) | (c >> 4): 63 becomes 255 and 42 becomes 170.
  auto rgb = [](int colour) {
    uint32_t value = 0;
    for (int k = 0; k < 3; ++k) {
      const int c = Machine.palette[kTextColourEntry[colour] * 3 + k];
      value = value << 8 | static_cast<uint32_t>((c << 2) | (c >> 4));
    }
    return value;
  };
  int drawnCells = 0;
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      if (row == Machine.cursorRow && column == Machine.cursorColumn) continue;
      const uint8_t character = Machine.textPage[(row * kTextColumns + column) * 2];
      const uint8_t attribute = Machine.textPage[(row * kTextColumns + column) * 2 + 1];
      // The low nibble is the foreground and bits 4 to 6 the background, so 0x4F is white on red
      // and bit 7 is ignored.
      const uint32_t fore = rgb(attribute & 15);
      const uint32_t back = rgb(attribute >> 4 & 7);
      int foreground = 0;
      int other = 0;
      // Each cell covers 9 by 16 pixels of the 720 by 400 RGB image, three bytes per pixel.
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 9; ++x) {
          const size_t at = (static_cast<size_t>(row * 16 + y) * 720 + static_cast<size_t>(column * 9 + x)) * 3;
          const uint32_t shown = static_cast<uint32_t>(shot.pixels[at]) << 16 |
                                 static_cast<uint32_t>(shot.pixels[at + 1]) << 8 | shot.pixels[at + 2];
          // Pixels matching neither colour count as stray; where the foreground equals the
          // background, no pixel counts as foreground.
          foreground += shown == fore && fore != back;
          other += shown != fore && shown != back;
        }
      }
      ASSERT_EQ(other, 0) << "row " << row << " column " << column << " shows other colours";
      if (character == ' ' || character == 0) {
        ASSERT_EQ(foreground, 0) << "blank cell " << row << "," << column;
      } else {
        ++drawnCells;
        // More than 8 foreground pixels shows that a glyph was drawn; a full block has 9 * 16 =
        // 144.
        EXPECT_GT(foreground, 8) << "cell " << row << "," << column;
        if (character == 0xDB) {
          EXPECT_EQ(foreground, 144) << "the full block fills its cell, the ninth column too";
        }
      }
    }
  }
  // Only the three cells put above are drawn; the rest of the page must be blank.
  EXPECT_EQ(drawnCells, 3);
}

}  // namespace
