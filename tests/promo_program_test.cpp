// The real promo, run headless: start-up, the page loop's fades, leaving
// with and without a sound card, the closing message and the banner.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "settings/home_board.h"
#include "tests/run_util.h"

namespace {

// Path of the promo executable, taken from the PROMO_EXECUTABLE macro.
const std::string kPromo = PROMO_EXECUTABLE;
// The exact text printed on leaving, CRLF included. The board number comes from home_board.h, so
// the test follows that setting.
const std::string kClosing =
    " = Intro Coded By Quill Morrow/Vdl           Special Optimized By KeVaNo/Vdl =\r\n"
    "   Now Call NoRtHeRn StAtIoN " + std::string(kHomeBoardNumber) + "\r\n";

// The palette right after start-up, written out from its table.
std::vector<uint8_t> StartPalette() {
  // 256 entries of three components; entries 0 to 2 stay black.
  std::vector<uint8_t> p(768, 0);
  auto set = [&](int e, int r, int g, int b) {
    p[e * 3] = static_cast<uint8_t>(r);
    p[e * 3 + 1] = static_cast<uint8_t>(g);
    p[e * 3 + 2] = static_cast<uint8_t>(b);
  };
  set(3, 31, 31, 63);
  // The greys run at e/4, so entry 128 gives 32.
  for (int e = 4; e <= 128; ++e) set(e, e / 4, e / 4, e / 4);
  // A bluer ramp: entry 132 gives (0, 0, 33) and entry 194 gives (8, 8, 48).
  for (int e = 129; e <= 254; ++e) set(e, e / 8 - 16, e / 8 - 16, e / 4);
  set(255, 63, 63, 63);
  return p;
}

// zlib's CRC-32 of the bytes as eight lowercase hex digits, the form the trace's palette field is
// compared with.
std::string Crc(const std::vector<uint8_t>& bytes) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08lx", crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
  return hex;
}

TEST(PromoProgram, StartsWithItsPaletteTheFirstLineAndTheFirstMotion) {
  std::string dir = MakeTempDir("promo-start");
  // Two frames, with a dump of the final state and one trace line per frame.
  RunResult run = RunIn(dir, kPromo, {"--headless", "--max-frames", "2", "--dump", "d.json", "--trace", "t"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  std::vector<TraceLine> trace = ReadTrace(dir + "/t");
  ASSERT_EQ(trace.size(), 2u);
  const TraceLine& first = trace[0];
  EXPECT_EQ(first.at("mode"), "13h");
  // The first trace line already shows one step of motion (zoom down, angle and overlay row up),
  // while page and fade are still at their start.
  const std::pair<const char*, long> fields[] = {
      {"Zoom", 126}, {"ZoomStep", -1}, {"Angle", 1}, {"AngleStep", 1}, {"OverlayRow", 26},
      {"OverlayMovingDown", 1}, {"PageIndex", 0}, {"PageColour", 1}, {"FadeStep", 0},
      {"UOrigin", 32768}, {"VOrigin", 4096}};
  for (const auto& [name, value] : fields) EXPECT_EQ(Field(first, name), value) << name;
  EXPECT_EQ(first.at("palette"), Crc(StartPalette())) << "nothing fades before the first frame";
  EXPECT_EQ(Field(trace[1], "OverlayRow"), 27);

  Dump dump = ReadDump(dir + "/d.json");
  // 64000 bytes, 320 by 200.
  ASSERT_EQ(dump.screen.size(), 64000u);
  // Row 184 is the white separator; the band holds the first line in colour
  // 1 only, on rows 187 to 194; the other rows below the backdrop stay black.
  int lit = 0;
  for (int row = 184; row < 200; ++row)
    for (int column = 0; column < 320; ++column) {
      uint8_t pixel = dump.screen[320 * row + column];
      if (row == 184) {
        ASSERT_EQ(pixel, 255) << column;
      } else if (row >= 187 && row <= 194) {
        ASSERT_LE(pixel, 1) << column << "," << row;
      } else {
        ASSERT_EQ(pixel, 0) << column << "," << row;
      }
      // lit counts the colour-1 pixels in the band; more than 100 means the first line was really
      // drawn.
      lit += row != 184 && pixel == 1;
    }
  EXPECT_GT(lit, 100);
  // The backdrop shows greys and lettering only, never text colours or white.
  for (int i = 0; i < 58880; ++i) {
    uint8_t pixel = dump.screen[i];
    // 5 to 67 are plain texels, and 132 to 194 are texels under the overlay.
    ASSERT_TRUE((pixel >= 5 && pixel <= 67) || (pixel >= 132 && pixel <= 194)) << i;
  }
}

// Each page lasts 64 frames and alternates colours 1 and 2, and FadeStep goes from 0 to 31 at one
// step per two frames. After every frame the page colour moves to (step, step, 2·step) and the
// other to (31 − step, 31 − step, 63 − 2·step). Frame 3 has step 1, which gives (1, 1, 2) and (30,
// 30, 61).
TEST(PromoProgram, TwoEntriesFadeAfterEveryFrame) {
  std::string dir = MakeTempDir("promo-fade");
  RunResult run = RunIn(dir, kPromo, {"--headless", "--max-frames", "200", "--trace", "t"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<TraceLine> trace = ReadTrace(dir + "/t");
  ASSERT_EQ(trace.size(), 200u);
  std::vector<uint8_t> palette = StartPalette();
  for (int frame = 1; frame <= 200; ++frame) {
    const TraceLine& line = trace[frame - 1];
    int page = (frame - 1) / 64;
    int step = (frame - 1) % 64 / 2;
    int colour = page % 2 == 0 ? 1 : 2;
    ASSERT_EQ(Field(line, "frame"), frame);
    ASSERT_EQ(Field(line, "PageIndex"), page) << frame;
    ASSERT_EQ(Field(line, "PageColour"), colour) << frame;
    ASSERT_EQ(Field(line, "FadeStep"), step) << frame;
    // What the frame shows was set after the frame before it.
    ASSERT_EQ(line.at("palette"), Crc(palette)) << "frame " << frame;
    int other = 3 - colour;
    palette[colour * 3] = palette[colour * 3 + 1] = static_cast<uint8_t>(step);
    palette[colour * 3 + 2] = static_cast<uint8_t>(2 * step);
    palette[other * 3] = palette[other * 3 + 1] = static_cast<uint8_t>(31 - step);
    palette[other * 3 + 2] = static_cast<uint8_t>(63 - 2 * step);
  }
}

// Escape is tapped at frame 10 and A 35 frames later. The run must stop at frame 10 in text mode,
// with the closing message, the cursor at the top left and exit status 0.
TEST(PromoProgram, EscapeLeavesWithTheClosingMessage) {
  struct Case {
    const char* name;
    bool soundCard;
    int keysQueued;  // a key tapped after Escape lands only during the music's fade
  };
  const Case cases[] = {{"silent", false, 1}, {"with-card", true, 2}};
  for (const Case& c : cases) {
    std::string dir = MakeTempDir(std::string("promo-leave-") + c.name);
    WriteFile(dir + "/keys", "10 tap Escape\n+35 tap A\n");
    std::vector<std::string> args = {"--headless", "--keys", "keys", "--dump", "d.json"};
    if (c.soundCard) args.insert(args.end(), {"--audio-out", "music.wav"});
    RunResult run = RunIn(dir, kPromo, args);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.out, kClosing) << c.name;
    Dump dump = ReadDump(dir + "/d.json");
    EXPECT_EQ(dump.mode, "3") << c.name;
    EXPECT_EQ(dump.frames, 10) << c.name;
    EXPECT_EQ(dump.exitStatus, 0) << c.name;
    EXPECT_EQ(dump.cursorRow, 0) << c.name;
    EXPECT_EQ(dump.cursorColumn, 0) << c.name;
    EXPECT_EQ(dump.keyboardBuffer, c.keysQueued) << c.name << ": the promo never flushes the keys";
    if (c.soundCard) {
      // With soundCard set, the run gets --audio-out, and the file must hold more than the 44-byte
      // header of a plain WAV.
      EXPECT_GT(ReadFile(dir + "/music.wav").size(), 44u);
    }
  }
}

TEST(PromoProgram, OnlyEscapeSeenAfterAFrameEndsIt) {
  struct Case {
    const char* script;
    long frames;  // Escape seen after this frame, or 0: the run goes on to --max-frames 40
  };
  const Case cases[] = {
      {"5 tap A\n6 tap Space\n7 tap Enter\n", 0},
      {"5 down Escape\n5 up Escape\n", 0},  // pressed and released between two polls
      {"5 down Escape\n", 5},
      {"39 tap Escape\n", 39},
  };
  for (const Case& c : cases) {
    std::string dir = MakeTempDir("promo-keys");
    WriteFile(dir + "/keys", c.script);
    RunResult run = RunIn(dir, kPromo, {"--headless", "--keys", "keys", "--max-frames", "40", "--dump", "d.json"});
    ASSERT_EQ(run.status, 0) << c.script << run.err;
    Dump dump = ReadDump(dir + "/d.json");
    // Leaving shows the closing message and text mode 3; running to the frame limit prints nothing
    // and stays in 13h.
    bool leaves = c.frames != 0;
    EXPECT_EQ(dump.frames, leaves ? c.frames : 40) << c.script;
    EXPECT_EQ(run.out, leaves ? kClosing : "") << c.script;
    EXPECT_EQ(dump.mode, leaves ? "3" : "13h") << c.script;
  }
}

// At 59199 the run must end with status 203 before any frame, in text mode, with a single-line
// error on stderr. One byte more lets it run normally in 13h.
TEST(PromoProgram, WithoutItsBackdropBufferItStops203InTextMode) {
  struct Case {
    const char* limit;
    int status;
  };
  const Case cases[] = {{"59199", 203}, {"59200", 0}};
  for (const Case& c : cases) {
    std::string dir = MakeTempDir("promo-memory");
    RunResult run = RunIn(dir, kPromo, {"--headless", "--mem-limit", c.limit, "--max-frames", "1", "--dump", "d.json"});
    EXPECT_EQ(run.status, c.status) << c.limit;
    Dump dump = ReadDump(dir + "/d.json");
    EXPECT_EQ(dump.exitStatus, c.status) << c.limit;
    EXPECT_EQ(run.out, "");
    if (c.status == 203) {
      EXPECT_EQ(dump.mode, "3");
      EXPECT_EQ(dump.frames, 0);
      EXPECT_EQ(run.err.rfind("Runtime error 203 at ", 0), 0u) << run.err;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    } else {
      EXPECT_EQ(dump.mode, "13h");
      EXPECT_EQ(run.err, "");
    }
  }
}

// The words go ahead of the harness flags. Only a final word of exactly "/#" brings the banner,
// not "/#x", not "/", and not "/#" followed by another word.
TEST(PromoProgram, BannerOnlyForALastParameterOfSlashHash) {
  struct Case {
    std::vector<std::string> words;
    bool banner;
  };
  const Case cases[] = {
      {{"/#"}, true},        {{"hello", "/#"}, true}, {{"/#", "hello"}, false},
      {{"/#x"}, false},      {{"/"}, false},          {{}, false},
  };
  for (const Case& c : cases) {
    std::string dir = MakeTempDir("promo-banner");
    WriteFile(dir + "/keys", "3 tap Escape\n");
    std::vector<std::string> args = {"--headless", "--keys", "keys"};
    args.insert(args.begin(), c.words.begin(), c.words.end());
    RunResult run = RunIn(dir, kPromo, args);
    std::string shown = c.words.empty() ? "" : c.words.back();
    ASSERT_EQ(run.status, 0) << shown << run.err;
    // The banner is one line before anything else; the promo then runs as usual.
    ASSERT_GE(run.out.size(), kClosing.size()) << shown;
    // Whatever comes before the closing message is the banner, and it must be empty when no banner
    // is expected.
    std::string before = run.out.substr(0, run.out.size() - kClosing.size());
    EXPECT_EQ(run.out.substr(before.size()), kClosing) << shown;
    if (c.banner) {
      EXPECT_EQ(before.rfind("- ", 0), 0u) << before;
      EXPECT_NE(before.find("AHSC 1.8"), std::string::npos) << before;
      EXPECT_EQ(before.find('\n'), before.size() - 1) << before;
    } else {
      EXPECT_EQ(before, "") << shown;
    }
  }
}

}  // namespace
