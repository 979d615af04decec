// The shared command line.
#include <gtest/gtest.h>

#include "harness/options.h"

namespace {

// Set when the parser meets --text; being a global, it stays true for the rest of the test run
// once ReadsEveryOption has passed --text.
bool extraFlag = false;
// The program's extra flags, closed by an all-null entry; the tests mix --text with the shared
// options in one command line.
const ProgramFlag kFlags[] = {{"--text", "print", &extraFlag}, {nullptr, nullptr, nullptr}};
// The program description handed to every ParseOptions call in this file, naming the program
// "reader" and pointing at kFlags.
const ProgramInfo kInfo{"reader", kFlags, false, nullptr, nullptr, nullptr, nullptr,
                        "Valdoriel info reader", nullptr, nullptr};

// Builds a C-style argv with the program name in front, as main would receive it. The strings live
// in a static vector so the char pointers stay valid during the call; each call reassigns that
// vector, so pointers from an earlier call must not be kept.
bool Parse(std::vector<std::string> words, Options& options, std::string& error) {
  std::vector<char*> argv;
  static std::vector<std::string> keep;
  keep = std::move(words);
  keep.insert(keep.begin(), "reader");
  // The pointers point into keep's strings and are valid only until the next call reassigns keep.
  for (auto& w : keep) argv.push_back(w.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), kInfo, options, error);
}

}  // namespace

TEST(Options, ReadsEveryOption) {
  Options o;
  std::string error;
  // --max-frames=200 checks the name=value spelling; every other option here takes its value from
  // the next word.
  ASSERT_TRUE(Parse({"--headless", "--keys", "k.txt", "--max-frames=200", "--trace", "t", "--shot",
                     "1,5-6", "--shot-dir", "d", "--dump", "j", "--audio-out", "a.wav", "--fps", "0",
                     "--aspect", "square", "--scale", "3", "--fullscreen", "--no-hold",
                     "--mem-limit", "1000", "--opl", "woody", "--text"},
                    o, error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.keysPath, "k.txt");
  EXPECT_EQ(o.maxFrames, 200);
  EXPECT_EQ(o.tracePath, "t");
  EXPECT_EQ(o.shotList, "1,5-6");
  EXPECT_EQ(o.shotDir, "d");
  EXPECT_EQ(o.dumpPath, "j");
  EXPECT_EQ(o.audioOutPath, "a.wav");
  EXPECT_EQ(o.fps, 0);
  EXPECT_TRUE(o.squareAspect);
  EXPECT_EQ(o.scale, 3);
  EXPECT_TRUE(o.fullscreen && o.noHold);
  // --mute gets a command line of its own because it may not be combined with --audio-out, which
  // the first one uses.
  Options muted;
  ASSERT_TRUE(Parse({"--mute"}, muted, error)) << error;
  EXPECT_TRUE(muted.mute);
  EXPECT_EQ(o.memLimit, 1000u);
  EXPECT_EQ(o.opl, OplEmulator::kWoody);
  EXPECT_TRUE(extraFlag);
  // Nuked OPL3 unless asked otherwise; each name picks its emulator.
  EXPECT_EQ(Options{}.opl, OplEmulator::kNuked);
  // woody is already covered by the first command line; this loop covers the other two names.
  for (auto [name, emulator] : {std::pair{"nuked", OplEmulator::kNuked}, {"mame", OplEmulator::kMame}}) {
    Options chosen;
    ASSERT_TRUE(Parse({"--opl", name}, chosen, error)) << error;
    EXPECT_EQ(chosen.opl, emulator) << name;
  }
}

// Each bad command line must return false and leave an error that contains the expected text;
// matching with find lets the message carry more around it.
TEST(Options, UsageErrorsNameTheOption) {
  const struct {
    std::vector<std::string> words;
    const char* expected;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--max-frames", "ten"}, "--max-frames needs a whole number"},
      {{"--max-frames", "-5"}, "--max-frames needs a whole number"},
      {{"--keys"}, "--keys needs a value"},
      {{"--aspect", "16:9"}, "--aspect takes 4:3 or square"},
      {{"--scale", "0"}, "--scale takes 1 to 16"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"stray"}, "unexpected argument \"stray\""},
      {{"--fps", "5000"}, "--fps takes 0 to 1000"},
      {{"--opl", "adlib"}, "--opl takes nuked, woody or mame"},
      // A recording of the music with no sound card would be silent.
      {{"--mute", "--audio-out", "a.wav", "--headless"}, "options --mute and --audio-out exclude each other"},
      // The window never writes the file.
      {{"--audio-out", "a.wav"}, "option --audio-out renders the music in virtual time: it needs --headless"},
      {{"--audio-out=a.wav", "--headless", "--mute"}, "options --mute and --audio-out exclude each other"},
  };
  for (const auto& c : cases) {
    Options o;
    std::string error;
    // The first word names the case in the failure message.
    EXPECT_FALSE(Parse(c.words, o, error)) << c.words[0];
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

// -h is read even after another option; --version is accepted only bare.
TEST(Options, ShortHelpAndVersionAreRead) {
  const struct {
    std::vector<std::string> words;
    bool help;
    bool version;
  } cases[] = {
      {{"-h"}, true, false},
      {{"--help"}, true, false},
      {{"--mute", "-h"}, true, false},
      {{"--version"}, false, true},
  };
  for (const auto& c : cases) {
    Options o;
    std::string error;
    ASSERT_TRUE(Parse(c.words, o, error)) << c.words[0] << ": " << error;
    EXPECT_EQ(o.help, c.help) << c.words[0];
    EXPECT_EQ(o.version, c.version) << c.words[0];
  }
  Options o;
  std::string error;
  // A flag option given a value is refused, as with --headless=yes.
  EXPECT_FALSE(Parse({"--version=2"}, o, error));
}

// Each container's size unless --video-size gives one: the exact copies the
// program's own frames, the upload copy 5x6 blocks.
TEST(Options, VideoSizeDefaultsToTheContainers) {
  struct Case {
    std::vector<std::string> words;
    int width, height;
  };
  // The .WEBM case shows that the extension is matched without regard to case; --video-size wins
  // whether it comes before or after --video-out.
  const Case cases[] = {
      {{"--video-out", "run.mkv"}, 320, 200},
      {{"--video-out", "run.WEBM"}, 320, 200},
      {{"--video-out", "run.mp4"}, 1600, 1200},
      {{"--video-out", "run.mkv", "--video-size", "1600x1200"}, 1600, 1200},
      {{"--video-size", "1280x960", "--video-out", "run.mp4"}, 1280, 960},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    std::vector<std::string> words = c.words;
    // Every case adds --headless, so only the video options differ from case to case.
    words.push_back("--headless");
    ASSERT_TRUE(Parse(words, o, error)) << error;
    EXPECT_EQ(o.videoWidth, c.width) << c.words[1];
    EXPECT_EQ(o.videoHeight, c.height) << c.words[1];
  }
}
