// Long runs: memory must not grow. Nothing is allocated after start-up in
// the programs, and the hosts allocate nothing per frame. An allocation
// counter preloaded into the program counts every heap allocation; a run
// of one frame, a short run and a long run with the same keys must make
// exactly the same allocations and reach the same peak.
//
// VALDORIEL_LONG_RUN_FRAMES: the headless long run (default 252000, an
// hour of virtual time); the music plays through a tenth of it.
// VALDORIEL_LONG_RUN_WINDOW_FRAMES: the windowed long run (default 5000).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tests/host_fault_display.h"
#include "tests/host_fault_process.h"
#include "tests/run_util.h"

namespace {

long FromEnvironment(const char* name, long fallback) {
  const char* text = std::getenv(name);
  const long value = text != nullptr ? std::atol(text) : 0;
  return value > 0 ? value : fallback;
}

struct Counts {
  long allocations = -1;
  long skipped = -1;
  long live = -1;
  long peak = -1;
  long peakRssKb = 0;
};

Counts ReadCounts(const std::string& path) {
  Counts counts;
  const std::string text = ReadFile(path);
  long frees = 0;
  std::sscanf(text.c_str(), "allocations=%ld skipped=%ld frees=%ld live=%ld peak=%ld", &counts.allocations,
              &counts.skipped, &frees, &counts.live, &counts.peak);
  return counts;
}

// One run under the counter.
Counts Counted(const std::string& dir, const std::string& tag, std::vector<std::string> argv,
               std::vector<std::string> environment) {
  environment.push_back(std::string("LD_PRELOAD=") + ALLOC_COUNTER);
  environment.push_back("VALDORIEL_ALLOC_OUT=" + dir + "/" + tag + ".counts");
  const Finished run = RunWith(dir, argv, environment, 3600);
  EXPECT_EQ(0, run.status) << tag << ": " << run.err;
  Counts counts = ReadCounts(dir + "/" + tag + ".counts");
  counts.peakRssKb = run.peakRssKb;
  return counts;
}

// The reader's day: scrolling, glides, and a whole application every
// cycle of 3000 frame times, written to the same file again and again.
std::string ReaderKeys(long frames) {
  std::string keys;
  auto line = [&keys](long time, const std::string& event) { keys += std::to_string(time) + " " + event + "\n"; };
  for (long base = 100; base < frames + 3000; base += 3000) {
    line(base, "down Down");
    line(base + 40, "up Down");
    line(base + 100, "tap PageDown");
    line(base + 200, "tap PageUp");
    line(base + 300, "tap End");
    line(base + 600, "tap Home");
    line(base + 900, "down Up");
    line(base + 930, "up Up");
    long t = base + 1000;
    auto tap = [&](const char* key) {
      line(t, std::string("tap ") + key);
      t += 10;
    };
    auto type = [&](const std::string& text) {
      line(t, "type \"" + text + "\"");
      t += static_cast<long>(text.size()) + 10;
    };
    tap("A");
    for (const char* answer : {"Quill", "Mira Holt", "03-04-79", "12 Lantern Row", "4471", "Brackwater", "Nowhere",
                               "+99-21-5550199", "", "quill@valdoriel.invalid", "P133", "", "", "none"}) {
      if (*answer != '\0') type(answer);
      tap("Enter");
    }
    tap("N");                                                               // no board of my own
    for (const char* key : {"Space", "Down", "Down", "Down", "Down", "Down", "Space", "Enter"}) tap(key);  // Coder, Other
    type("juggling");
    tap("Enter");
    for (const char* key : {"Space", "Down", "Space", "Enter"}) tap(key);  // two kinds of coder
    type("Pascal");
    tap("Enter");
    tap("Space");  // leaves the upload screen
  }
  return keys;
}

// The promo sees keys all the while; only Escape would end it.
std::string PromoKeys(long frames) {
  std::string keys;
  for (long base = 10; base < frames + 500; base += 500) {
    keys += std::to_string(base) + " tap Space\n";
    keys += std::to_string(base + 100) + " down A\n";
    keys += std::to_string(base + 130) + " up A\n";
    keys += std::to_string(base + 200) + " type \"call us\"\n";
    keys += std::to_string(base + 300) + " down Escape\n" + std::to_string(base + 300) + " up Escape\n";
  }
  return keys;
}

struct HeadlessCase {
  const char* name;
  bool promo;
  bool music;
  const char* opl = nullptr;  // the emulator, when not the default
};

void PrintTo(const HeadlessCase& c, std::ostream* os) { *os << c.name; }

class LongRun : public ::testing::TestWithParam<HeadlessCase> {};

TEST_P(LongRun, HeadlessAllocatesNothingAfterStartUp) {
  const HeadlessCase& c = GetParam();
  const long hour = FromEnvironment("VALDORIEL_LONG_RUN_FRAMES", 252000);
  const long frames = c.music ? hour / 10 : hour;
  const long shortRun = std::min(6000L, frames / 2);  // long enough for a whole application
  const std::string dir = MakeTempDir(std::string("long-") + c.name);
  WriteFile(dir + "/keys", c.promo ? PromoKeys(frames) : ReaderKeys(frames));
  auto run = [&](long maxFrames) {
    // A shot of the last frame shows that the run got there.
    std::vector<std::string> argv = {c.promo ? PROMO_BINARY : READER_BINARY, "--headless", "--keys", "keys",
                                     "--max-frames", std::to_string(maxFrames), "--shot", std::to_string(maxFrames)};
    if (c.music) argv.insert(argv.end(), {"--audio-out", "/dev/null"});
    if (c.opl != nullptr) argv.insert(argv.end(), {"--opl", c.opl});
    const Counts counts = Counted(dir, std::to_string(maxFrames), argv, {});
    char shot[64];
    std::snprintf(shot, sizeof shot, "/%s-%06ld.png", c.promo ? "promo" : "reader", maxFrames);
    EXPECT_NE("", ReadFile(dir + shot)) << "the run ended before frame " << maxFrames;
    return counts;
  };
  const Counts one = run(1);
  const Counts some = run(shortRun);
  const Counts all = run(frames);
  ASSERT_GT(one.allocations, 0) << "the counter did not report";
  EXPECT_EQ(one.allocations, some.allocations) << "allocations after the first frame";
  EXPECT_EQ(one.allocations, all.allocations) << "allocations after " << shortRun << " frames";
  EXPECT_EQ(one.peak, all.peak);
  EXPECT_EQ(one.live, all.live);
  if (!c.promo) {
    EXPECT_NE("", ReadFile(dir + "/QUILL.APL")) << "the applications were not written";
  }
  std::printf("%s: %ld frames, %ld allocations, heap peak %ld bytes, peak resident %ld KB (%ld KB after %ld frames)\n",
              c.name, frames, all.allocations, all.peak, all.peakRssKb, some.peakRssKb, shortRun);
  // The resident size may differ by a few pages of libraries touched late.
  EXPECT_LE(all.peakRssKb, some.peakRssKb + 512);
}

INSTANTIATE_TEST_SUITE_P(Programs, LongRun,
                         ::testing::Values(HeadlessCase{"Reader", false, false}, HeadlessCase{"ReaderMusic", false, true},
                                           HeadlessCase{"Promo", true, false}, HeadlessCase{"PromoMusic", true, true},
                                           HeadlessCase{"PromoMusicWoody", true, true, "woody"},
                                           HeadlessCase{"PromoMusicMame", true, true, "mame"}),
                         [](const ::testing::TestParamInfo<HeadlessCase>& p) { return p.param.name; });

// Windowed, under Xvfb with SDL's dummy audio (the music plays in its
// thread). The X library allocates a reply inside every XSync that SDL's
// window update makes, and frees it at once; those are counted apart.
TEST(LongRunWindowed, HostAllocatesNothingPerFrame) {
  TestDisplay display;
  std::string why;
  if (!display.Start(false, why)) GTEST_SKIP() << why;
  const long frames = FromEnvironment("VALDORIEL_LONG_RUN_WINDOW_FRAMES", 5000);
  for (const char* binary : {READER_BINARY, PROMO_BINARY}) {
    const std::string dir = MakeTempDir("long-window");
    auto run = [&](long maxFrames) {
      return Counted(dir, std::to_string(maxFrames),
                     {binary, "--fps", "0", "--no-hold", "--scale", "2", "--max-frames", std::to_string(maxFrames)},
                     {"DISPLAY=" + display.Name(), "-WAYLAND_DISPLAY", "-SDL_VIDEODRIVER", "SDL_AUDIODRIVER=dummy",
                      "VALDORIEL_ALLOC_SKIP=libX11.so:libxcb.so"});
    };
    const Counts some = run(150);
    const Counts all = run(frames);
    ASSERT_GT(some.allocations, 0) << "the counter did not report";
    // A window sees a few events whose handling allocates once (exposure,
    // focus, the audio thread's start); an allocation per frame would add
    // thousands over the longer run.
    EXPECT_LE(std::labs(all.allocations - some.allocations), 16) << binary << ": allocations per frame";
    // What the X library allocates per frame it gives back.
    EXPECT_NEAR(static_cast<double>(some.live), static_cast<double>(all.live), 16384) << binary;
    EXPECT_NEAR(static_cast<double>(some.peak), static_cast<double>(all.peak), 65536) << binary;
    std::printf("%s windowed: %ld frames, %ld allocations (+%ld inside X per frame), heap peak %ld bytes, "
                "peak resident %ld KB (%ld KB after 150 frames)\n",
                binary, frames, all.allocations,
                frames > 150 ? (all.skipped - some.skipped) / (frames - 150) : 0, all.peak, all.peakRssKb,
                some.peakRssKb);
  }
}

}  // namespace
