// Leaving the reader: dissolve, burn-out, logo burn, end screen.
#include <gtest/gtest.h>

#include <map>

#include "draw/content.h"
#include "machine/cp437.h"
#include "picture/text_render.h"
#include "tests/run_util.h"

namespace {

// Frames count presents: the dissolve runs 101 to 132, the burn-out 133 to 197, the logo burn 198
// to 229, so a whole run traces 229 frames.
constexpr int kEscapeFrame = 100;                       // Escape goes down after this present
constexpr int kDissolveFirst = kEscapeFrame + 1;        // k = 31
constexpr int kBurnOutFirst = kDissolveFirst + 32;      // 65 frames
constexpr int kLogoBurnFirst = kBurnOutFirst + 65;      // 32 frames
constexpr int kLastFrame = kLogoBurnFirst + 31;

// Every test reads results that are built once per suite: one headless run per sampled frame,
// stopped there by --max-frames, plus one whole run with a trace and the end dump.
class Outro : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = MakeTempDir("outro");
    WriteFile(dir_ + "/k.txt", std::to_string(kEscapeFrame) + " down Escape\n");
    // Each listed frame costs a separate run, and At or dumps_.at throws for a frame not listed
    // here, so a test needing another frame must add it to this list.
    for (int frame : {kDissolveFirst, kDissolveFirst + 3, kDissolveFirst + 8, kDissolveFirst + 16,
                      kBurnOutFirst - 1, kBurnOutFirst, kBurnOutFirst + 30, kLogoBurnFirst,
                      kLogoBurnFirst + 10, kLastFrame}) {
      std::string name = dir_ + "/f" + std::to_string(frame) + ".json";
      RunResult r = RunIn(dir_, READER_BINARY,
                          {"--headless", "--keys", "k.txt", "--max-frames", std::to_string(frame),
                           "--dump", name});
      // A failed assertion here returns from SetUpTestSuite, which leaves the later frames and the
      // whole run unset.
      ASSERT_EQ(r.status, 0) << r.err;
      dumps_[frame] = ReadDump(name);
    }
    whole_ = RunIn(dir_, READER_BINARY,
                   {"--headless", "--keys", "k.txt", "--trace", "t.txt", "--dump", "end.json"});
    trace_ = ReadTrace(dir_ + "/t.txt");
    end_ = ReadDump(dir_ + "/end.json");
  }
  // The dump's screen is 320 pixels wide, row-major; for example pixel (160, 199) is index 63840.
  static int At(int frame, int x, int y) { return dumps_.at(frame).screen.at(static_cast<size_t>(y * 320 + x)); }
  // text pixels outside the progress box's frame
  static int TextPixels(int frame) {
    int n = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        // The box is left out because its frame colour 241 stays on through the dissolve and would
        // otherwise count as text.
        bool box = x >= 249 && x <= 300 && y >= 192 && y <= 198;
        // Palette entries 240 and above are the text colours.
        n += !box && At(frame, x, y) >= 240;
      }
    return n;
  }
  static inline std::string dir_;
  static inline std::map<int, Dump> dumps_;
  static inline RunResult whole_;
  static inline std::vector<TraceLine> trace_;
  static inline Dump end_;
};

}  // namespace

TEST_F(Outro, ThreePhasesOf32And65And32Frames) {
  EXPECT_EQ(whole_.status, 0) << whole_.err;
  ASSERT_EQ(trace_.size(), static_cast<size_t>(kLastFrame));
  for (const auto& line : trace_) EXPECT_EQ(line.at("mode"), "13h");
}

TEST_F(Outro, DissolveRemovesTheTextFromTheBottomRowUp) {
  int first = TextPixels(kDissolveFirst);
  EXPECT_GT(first, 1000);
  // k = 31 to 28 touch only glyph row 8, which letters never use
  EXPECT_GT(TextPixels(kDissolveFirst + 3), first * 9 / 10);
  EXPECT_LT(TextPixels(kDissolveFirst + 16), first * 3 / 4);
  EXPECT_EQ(TextPixels(kBurnOutFirst - 1), 0);
  // the progress box's frame stays
  EXPECT_EQ(At(kBurnOutFirst - 1, 249, 192), 241);
}

TEST_F(Outro, StatusBarDarkensInStepsOfOne32nd) {
  const int frames[] = {kDissolveFirst, kDissolveFirst + 8, kDissolveFirst + 16, kBurnOutFirst - 1};
  for (int frame : frames) {
    // k falls from 31 at frame 101 to 0 at frame 132; at frame 109, k is 23 and the ramp pixel 80
    // becomes 80 * 23 / 32 = 57 after truncation.
    int k = 31 - (frame - kDissolveFirst);
    EXPECT_EQ(At(frame, 160, 199), 80 * k / 32) << frame;
    EXPECT_EQ(At(frame, 230, 196), 45 * k / 32) << frame;
    EXPECT_EQ(At(frame, 160, 191), 130) << frame;  // row 191 is not darkened
  }
}

TEST_F(Outro, BurnOutShowsTheDyingFireSevenRowsLower) {
  for (int frame : {kBurnOutFirst, kBurnOutFirst + 30}) {
    for (int y = 43; y <= 109; ++y)
      for (int x = 0; x < 320; ++x) ASSERT_EQ(At(frame, x, y), 0) << frame << " " << x << "," << y;
    for (int y = 198; y <= 199; ++y)
      for (int x = 0; x < 320; ++x) ASSERT_EQ(At(frame, x, y), 0) << frame;
  }
  // no new seeds: the heat only falls
  long early = 0, late = 0;
  // Summing every pixel value of rows 110 to 197 gives one heat figure per frame to compare.
  for (int y = 110; y < 198; ++y)
    for (int x = 0; x < 320; ++x) {
      early += At(kBurnOutFirst, x, y);
      late += At(kBurnOutFirst + 30, x, y);
    }
  EXPECT_GT(early, late);
}

TEST_F(Outro, LogoBurnFadesThePaletteAndShowsOnlyTheTop) {
  for (int frame : {kLogoBurnFirst, kLogoBurnFirst + 10, kLastFrame}) {
    // k falls from 31 at frame 198 to 0 at frame 229; at k = 21 entry 255's red is 42 * 63 / 64 =
    // 41.
    int k = 31 - (frame - kLogoBurnFirst);
    const Dump& d = dumps_.at(frame);
    EXPECT_EQ(d.palette[255 * 3], 2 * k * 63 / 64) << frame;
    EXPECT_EQ(d.palette[243 * 3 + 2], 2 * k * 42 / 64) << frame;
    // Offset 10160 is row 31, column 240, so everything from there to the end of the screen must
    // stay black.
    for (size_t i = 10160; i < 64000; ++i) ASSERT_EQ(d.screen[i], 0) << frame << " " << i;
  }
  // the top ten rows of the logo never change
  for (int i = 0; i < 3200; ++i)
    ASSERT_EQ(dumps_.at(kLogoBurnFirst).screen[static_cast<size_t>(i)],
              dumps_.at(kLastFrame).screen[static_cast<size_t>(i)]);
  int logo = 0;
  for (int i = 3200; i < 10160; ++i) logo += dumps_.at(kLogoBurnFirst).screen[static_cast<size_t>(i)] != 0;
  EXPECT_GT(logo, 500);
}

TEST_F(Outro, EndScreenCellsCursorAndPalette) {
  ASSERT_EQ(end_.mode, "3");
  EXPECT_EQ(end_.cursorRow, 10);
  EXPECT_EQ(end_.cursorColumn, 0);
  EXPECT_EQ(end_.keyboardBuffer, 0);
  // The colour carries over from one end line to the next; bytes 224 to 239 set colour b - 224 and
  // take no cell, and byte 0 of each line is its length.
  int colour = 3;  // left by the last per-cent figure of the dissolve
  for (int r = 0; r < kEndLineCount; ++r) {
    std::string text;
    std::string attributes;
    for (int i = 1; i <= EndLines[r][0]; ++i) {
      uint8_t b = EndLines[r][i];
      if (b >= 224 && b <= 239) {
        colour = b - 224;
        continue;
      }
      text += Cp437ToUtf8(b);
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", colour);
      attributes += hex;
    }
    // Only the prefix is compared, so cells past the line's own characters are not checked.
    EXPECT_EQ(end_.text[static_cast<size_t>(r)].substr(0, text.size()), text) << r;
    EXPECT_EQ(end_.attributes[static_cast<size_t>(r)].substr(0, attributes.size()), attributes) << r;
  }
  // 63/64 of the text mode's brightness
  const struct {
    int entry, r, g, b;
  } colours[] = {{7, 41, 41, 41}, {3, 0, 41, 41}, {56, 20, 20, 20}, {63, 62, 62, 62}, {59, 20, 62, 62}};
  for (const auto& c : colours) {
    EXPECT_EQ(end_.palette[c.entry * 3], c.r) << c.entry;
    EXPECT_EQ(end_.palette[c.entry * 3 + 1], c.g) << c.entry;
    EXPECT_EQ(end_.palette[c.entry * 3 + 2], c.b) << c.entry;
  }
}

TEST_F(Outro, EndScreenStaysAboveThePrompt) {
  // the page's rows go to standard output (no colours: it is not a terminal)
  EXPECT_EQ(whole_.out.find('\x1b'), std::string::npos);
  std::string row9;
  // EndLines[8] is the ninth row; its colour bytes are dropped and its trailing spaces trimmed
  // before it is searched for in the output.
  for (int i = 1; i <= EndLines[8][0]; ++i)
    if (EndLines[8][i] < 224 || EndLines[8][i] > 239) row9 += Cp437ToUtf8(EndLines[8][i]);
  while (!row9.empty() && row9.back() == ' ') row9.pop_back();
  EXPECT_NE(whole_.out.find(row9), std::string::npos) << whole_.out;
  // Ten newlines match the cursor left on row 10, just below the page's rows.
  EXPECT_EQ(std::count(whole_.out.begin(), whole_.out.end(), '\n'), 10);
}
