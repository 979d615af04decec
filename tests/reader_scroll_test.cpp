// Scrolling through the real reader, headless: each key shown at the port
// for the frames given, then its release code.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/run_util.h"

namespace {

// Key presses from frame 70 on (the intro takes 64), each followed by time
// to coast to a stop.
struct Press {
  const char* key;
  int frames;  // how long the key is held
};

struct ScrollCase {
  const char* name;
  std::vector<Press> setup;  // brings the text to the start state
  int startTop, startFine;
  Press press;
  int endTop, endFine;
  int framesToStop;  // frames from the key's first frame until the text rests; 0: don't check
};

constexpr int kFirst = 70;

// Frames to wait after a press until the text rests: a glide may cross
// the whole text at one line per frame.
int Settle(const Press& p) {
  std::string key = p.key;
  bool glide = key == "End" || key == "Home" || key == "PageUp" || key == "PageDown";
  return glide ? 230 : 50;
}

const std::vector<Press> kTo50 = {{"Down", 58}, {"Up", 2}, {"Up", 1}, {"Up", 1}};
const std::vector<Press> kTo10 = {{"Down", 12}, {"Up", 2}};
const std::vector<Press> kTo20 = {{"Down", 23}, {"Up", 1}};
const std::vector<Press> kTo100 = {{"End", 3}, {"Up", 104}};
const std::vector<Press> kTo190 = {{"End", 3}};

const ScrollCase kCases[] = {
    {"PageDownFrom50", kTo50, 50, 0, {"PageDown", 1}, 70, 8, 29},
    {"PageUpFrom50", kTo50, 50, 0, {"PageUp", 1}, 29, 7, 28},
    {"PageUpFrom10EndsAtTheTop", kTo10, 10, 0, {"PageUp", 1}, 0, 0, 0},
    {"PageDownAtLine0MovesOnly28Pixels", {}, 0, 0, {"PageDown", 1}, 3, 4, 0},
    {"EndAtLine0MovesOnly28Pixels", {}, 0, 0, {"End", 1}, 3, 4, 0},
    {"HomeAtLine190MovesBackOnly28Pixels", kTo190, 190, 8, {"Home", 1}, 187, 4, 0},
    {"PageUpAtLine190MovesBackOnly28Pixels", kTo190, 190, 8, {"PageUp", 1}, 187, 4, 0},
    {"HomeFrom100", kTo100, 100, 0, {"Home", 1}, 0, 0, 0},
    {"EndFrom20", kTo20, 20, 0, {"End", 1}, 190, 8, 0},
    {"DownForOneFrame", {}, 0, 0, {"Down", 1}, 0, 1, 2},
    {"DownForTenFramesFrom20", kTo20, 20, 0, {"Down", 10}, 28, 6, 17},
    {"UpAtTheTop", {}, 0, 0, {"Up", 1}, 0, 0, 0},
};

void PrintTo(const ScrollCase& c, std::ostream* out) { *out << c.name; }

struct Outcome {
  std::vector<TraceLine> trace;
  int keyFrame;
};

Outcome Play(const ScrollCase& c, const std::string& dir) {
  std::ostringstream script;
  int frame = kFirst;
  for (const Press& p : c.setup) {
    script << frame << " down " << p.key << "\n" << frame + p.frames << " up " << p.key << "\n";
    frame += p.frames + Settle(p);
  }
  int keyFrame = frame;
  script << frame << " down " << c.press.key << "\n" << frame + c.press.frames << " up " << c.press.key << "\n";
  WriteFile(dir + "/keys.txt", script.str());
  int last = frame + Settle(c.press) + 10;
  RunResult r = RunIn(dir, READER_BINARY,
                      {"--headless", "--keys", "keys.txt", "--trace", "trace.txt", "--max-frames",
                       std::to_string(last)});
  EXPECT_EQ(r.status, 0) << r.err;
  return Outcome{ReadTrace(dir + "/trace.txt"), keyFrame};
}

// Line n of the trace holds the scroll state left by frame n - 1's step.
const TraceLine& After(const Outcome& o, int frame) { return o.trace.at(static_cast<size_t>(frame)); }

class Scrolling : public ::testing::TestWithParam<ScrollCase> {};

}  // namespace

TEST_P(Scrolling, EndsWhereTheRulesSay) {
  const ScrollCase& c = GetParam();
  Outcome o = Play(c, MakeTempDir(c.name));
  ASSERT_GT(o.trace.size(), static_cast<size_t>(o.keyFrame + 40));
  const TraceLine& before = After(o, o.keyFrame - 1);
  ASSERT_EQ(Field(before, "TopLine"), c.startTop);
  ASSERT_EQ(Field(before, "FineOffset"), c.startFine);
  ASSERT_EQ(Field(before, "ScrollSpeed"), 0);
  const TraceLine& end = o.trace.back();
  EXPECT_EQ(Field(end, "TopLine"), c.endTop);
  EXPECT_EQ(Field(end, "FineOffset"), c.endFine);
  EXPECT_EQ(Field(end, "ScrollSpeed"), 0);
  for (const char* flag : {"PageDownActive", "PageUpActive", "EndActive", "HomeActive"})
    EXPECT_EQ(Field(end, flag), 0) << flag;
  if (c.framesToStop != 0) {
    // the speed reaches 0 in exactly that many frames, the key's frame included
    const TraceLine& last = After(o, o.keyFrame + c.framesToStop - 1);
    const TraceLine& previous = After(o, o.keyFrame + c.framesToStop - 2);
    EXPECT_EQ(Field(last, "TopLine"), c.endTop);
    EXPECT_EQ(Field(last, "FineOffset"), c.endFine);
    EXPECT_EQ(Field(last, "ScrollSpeed"), 0);
    EXPECT_NE(Field(previous, "ScrollSpeed"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Reader, Scrolling, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A page glide frame by frame: the key's frame sets the glide without
// moving; then each frame moves 7 (8 less the friction of the released key).
TEST(ScrollingFrames, PageDownGlideThenCoast) {
  ScrollCase c{"frames", kTo50, 50, 0, {"PageDown", 1}, 70, 8, 29};
  Outcome o = Play(c, MakeTempDir("glide"));
  const TraceLine& keyFrame = After(o, o.keyFrame);
  EXPECT_EQ(Field(keyFrame, "PageDownActive"), 1);
  EXPECT_EQ(Field(keyFrame, "ScrollSpeed"), 0);
  for (int i = 1; i <= 20; ++i) {
    const TraceLine& t = After(o, o.keyFrame + i);
    if (Field(t, "PageDownActive") == 0) break;
    EXPECT_EQ(Field(t, "ScrollSpeed"), 7) << i;
  }
  // coasting: 7 + 6 + ... + 1 after the glide ends
  std::vector<long> speeds;
  for (int i = 1; i <= 30; ++i) {
    const TraceLine& t = After(o, o.keyFrame + i);
    if (Field(t, "PageDownActive") == 0) speeds.push_back(Field(t, "ScrollSpeed"));
  }
  ASSERT_GE(speeds.size(), 8u);
  EXPECT_EQ(std::vector<long>(speeds.begin(), speeds.begin() + 8), (std::vector<long>{7, 6, 5, 4, 3, 2, 1, 0}));
}

TEST(ScrollingFrames, PageDownHeldThreeFramesAtTheTopStartsTheFullGlide) {
  ScrollCase c{"held", {}, 0, 0, {"PageDown", 3}, 0, 0, 0};
  Outcome o = Play(c, MakeTempDir("held"));
  EXPECT_GE(Field(o.trace.back(), "TopLine"), 17);
}
