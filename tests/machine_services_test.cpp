// The machine operations as the programs rely on them.
#include <gtest/gtest.h>

#include <cstring>

#include "machine/services.h"
#include "tests/fake_host.h"

TEST(Palette, ComponentsKeepTheirLowSixBits) {
  FakeHost host;
  // 79 is 0x4F, whose low six bits are 15; entry 7 starts at byte 7 * 3 = 21.
  SetPaletteEntry(7, 79, 79, 40);
  uint8_t palette[768];
  ReadPalette(palette);
  EXPECT_EQ(palette[21], 15);
  EXPECT_EQ(palette[22], 15);
  EXPECT_EQ(palette[23], 40);
  const uint8_t run[6] = {64, 65, 127, 1, 2, 3};
  // Two entries from 255: entry 255 gets 64, 65, 127, stored as 0, 1, 63, and entry 0 gets 1, 2,
  // 3.
  SetPaletteRun(255, run, 2);  // wraps from 255 to 0
  ReadPalette(palette);
  EXPECT_EQ(palette[765], 0);
  EXPECT_EQ(palette[766], 1);
  EXPECT_EQ(palette[767], 63);
  EXPECT_EQ(palette[0], 1);
}

TEST(Palette, TextModeLoadsTheStandardColours) {
  FakeHost host;
  // Entry 7 is set to black in graphics mode; the switch to text mode must load the standard grey
  // back into it.
  SetDisplayMode(kGraphicsMode);
  SetPaletteEntry(7, 0, 0, 0);
  SetDisplayMode(kTextMode);
  uint8_t p[768];
  ReadPalette(p);
  // The table checks the standard text colours at the entries they sit in: brown at 20, the eight
  // bright colours at 56 to 63.
  const struct {
    int entry, r, g, b;
  } expected[] = {{0, 0, 0, 0},     {1, 0, 0, 42},    {2, 0, 42, 0},    {3, 0, 42, 42},
                  {4, 42, 0, 0},    {5, 42, 0, 42},   {20, 42, 21, 0},  {7, 42, 42, 42},
                  {56, 21, 21, 21}, {57, 21, 21, 63}, {58, 21, 63, 21}, {59, 21, 63, 63},
                  {60, 63, 21, 21}, {61, 63, 21, 63}, {62, 63, 63, 21}, {63, 63, 63, 63}};
  for (const auto& e : expected) {
    EXPECT_EQ(p[e.entry * 3], e.r) << "entry " << e.entry;
    EXPECT_EQ(p[e.entry * 3 + 1], e.g) << "entry " << e.entry;
    EXPECT_EQ(p[e.entry * 3 + 2], e.b) << "entry " << e.entry;
  }
}

// Entering graphics mode clears ScreenMemory; entering text mode, even from text mode, fills the
// page with spaces in attribute 7 and moves the cursor to 0,0.
TEST(DisplayMode, ModeChangesClearWhatTheyOwn) {
  FakeHost host;
  ScreenMemory[123] = 9;
  SetDisplayMode(kGraphicsMode);
  EXPECT_EQ(ScreenMemory[123], 0);
  SetDisplayMode(kTextMode);
  WriteTextCell(3, 4, 'x', 12);
  SetCursorPosition(5, 6);
  SetDisplayMode(kTextMode);
  EXPECT_EQ(Machine.textPage[(3 * 80 + 4) * 2], ' ');
  EXPECT_EQ(Machine.textPage[(3 * 80 + 4) * 2 + 1], 7);
  EXPECT_EQ(Machine.cursorRow, 0);
  EXPECT_EQ(Machine.cursorColumn, 0);
}

TEST(PresentFrame, CopiesOnlyTheFirstNBytes) {
  FakeHost host;
  static uint8_t picture[64000];
  for (int i = 0; i < 64000; ++i) picture[i] = static_cast<uint8_t>(i);
  // 58880 bytes is 184 rows of 320; the byte just past them holds a marker that must survive, and
  // the host is asked to present once.
  ScreenMemory[58880] = 77;
  PresentFrame(picture, 58880);
  EXPECT_EQ(ScreenMemory[58879], picture[58879]);
  EXPECT_EQ(ScreenMemory[58880], 77);
  EXPECT_EQ(host.presents, 1);
}

TEST(TextCells, OutsideThePageChangeNothing) {
  FakeHost host;
  uint8_t before[sizeof Machine.textPage];
  std::memcpy(before, Machine.textPage, sizeof before);
  // Row 25, column 80 and row -1 all lie outside the 25 by 80 page and are dropped, not wrapped;
  // 24,79 is the last cell and is written.
  WriteTextCell(25, 0, 'x', 7);
  WriteTextCell(0, 80, 'x', 7);
  WriteTextCell(-1, 5, 'x', 7);
  EXPECT_EQ(std::memcmp(before, Machine.textPage, sizeof before), 0);
  WriteTextCell(24, 79, 'z', 0x0B);
  EXPECT_EQ(Machine.textPage[(24 * 80 + 79) * 2], 'z');
  EXPECT_EQ(Machine.textPage[(24 * 80 + 79) * 2 + 1], 0x0B);
}

TEST(Keyboard, PortShowsEnterReleasedBeforeTheFirstKey) {
  FakeHost host;
  // Before any key the port reads 0x9C, Enter's scan code 0x1C with the release bit set.
  EXPECT_EQ(PollScanCode(), 0x9C);
  KeyMake(0x1E, true, 'a');
  EXPECT_EQ(PollScanCode(), 0x1E);
  EXPECT_EQ(PollScanCode(), 0x1E);  // reading consumes nothing
  KeyBreak(0x1E);
  EXPECT_EQ(PollScanCode(), 0x9E);
  KeyMake(0, true, 'x');  // an internal error code never reaches the port
  EXPECT_EQ(PollScanCode(), 0x9E);
}

TEST(Keyboard, TypeAheadHoldsFifteenKeystrokesAndDropsTheRest) {
  FakeHost host;
  // Twenty keystrokes: the first fifteen are kept in order and the last five dropped.
  for (int i = 0; i < 20; ++i) KeyMake(0x1E, true, static_cast<uint8_t>('a' + i));
  EXPECT_EQ(Machine.typeAheadCount, 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(ReadKeystroke(), 'a' + i);
  // A key with character 0, such as Up, is still queued and reads as 0.
  KeyMake(0x48, true, 0);
  EXPECT_EQ(ReadKeystroke(), 0);
}

TEST(Keyboard, FlushEmptiesTheBufferAndTheNextReadWaits) {
  FakeHost host;
  FlushKeyboardBuffer();  // on an empty buffer: nothing happens
  EXPECT_EQ(Machine.typeAheadCount, 0);
  KeyMake(0x10, true, 'q');
  KeyMake(0x11, true, 'w');
  FlushKeyboardBuffer();
  EXPECT_EQ(Machine.typeAheadCount, 0);
  EXPECT_EQ(ReadKeystroke(), 13);  // the fake host types Enter when asked to wait
}

// Each call scales one state of the sequence state * 134775813 + 1 (mod 2^32) to the range 0 to
// n-1 by taking the high 32 bits of state * n; the third call is checked against that rule worked
// out here.
TEST(Random, FollowsTheLinearCongruentialRule) {
  FakeHost host;
  // the state runs 1, 134775814, ...
  EXPECT_EQ(Random(256), 0u);  // state 1: 256 >> 32
  EXPECT_EQ(Random(256), 8u);  // state 134775814: * 256 >> 32 = 8.03
  uint32_t state = 134775814u;
  state = state * 134775813u + 1u;
  EXPECT_EQ(Random(1000), static_cast<uint32_t>((uint64_t{state} * 1000) >> 32));
  // With n = 1 the product stays below 2^32, so the result is 0 whatever the state.
  EXPECT_EQ(Random(1), 0u);
}

TEST(RomFont, GlyphRowsComeFromOurFont) {
  FakeHost host;
  int set = 0;
  // Only the shape is checked: 'A' sets bits in at least five of its eight rows and the space sets
  // none.
  for (int row = 0; row < 8; ++row) set += RomGlyphRow('A', static_cast<uint8_t>(row)) != 0;
  EXPECT_GE(set, 5);  // a capital fills most rows
  for (int row = 0; row < 8; ++row) EXPECT_EQ(RomGlyphRow(' ', static_cast<uint8_t>(row)), 0);
}
