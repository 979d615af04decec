// Soak: both programs driven headless by long random key scripts from fixed
// seeds. Whatever the keys, the run must end the way the script was built
// to end, every traced variable must stay in its range, and every
// application file written must be well-formed.
//
// VALDORIEL_SOAK_FRAMES sets the frames of each run (default 12000). A run
// that fails keeps its directory (script, trace, dump, files) under the
// temporary directory as valdoriel-soak-NAME; VALDORIEL_SOAK_KEEP=1 keeps
// every run's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/run_util.h"
#include "tests/soak_apl_file.h"
#include "tests/soak_script.h"

namespace fs = std::filesystem;

namespace {

long SoakFrames() {
  const char* text = std::getenv("VALDORIEL_SOAK_FRAMES");
  const long frames = text != nullptr ? std::atol(text) : 0;
  return frames > 0 ? frames : 12000;
}

// How a script is built to end.
enum class Ending {
  MaxFrames,  // still running at --max-frames: status 0 after exactly that frame
  Escape,     // an Escape the main loop sees: status 0, the program's own end
  UsedUp,     // the script ends while the form waits for a key: status 3
};

const std::vector<std::string> kScrollKeys = {"Up", "Down", "PageUp", "PageDown", "Home", "End"};

// The reader's main loop, with every key but A (the form) and a visible
// Escape (the end). Escape only ever comes as a keystroke that never shows
// at the port, which the main loop does not see but the form does.
void Browse(SoakScript& s, int events) {
  const std::vector<std::string> keys = KeysWithout({"A", "Escape"});
  for (int i = 0; i < events; ++i) {
    const int r = s.Below(100);
    if (r < 30) {
      s.Tap(s.Pick(kScrollKeys));
    } else if (r < 45) {
      s.Hold(s.Pick(kScrollKeys), 1 + s.Below(60));
    } else if (r < 55) {
      std::vector<std::string> burst(static_cast<size_t>(2 + s.Below(5)));
      for (auto& key : burst) key = s.Pick(keys);
      s.Burst(burst);
    } else if (r < 70) {
      s.Tap(s.Pick(keys));
    } else if (r < 75) {
      s.Type(s.RandomText(12, "aA"));
    } else if (r < 82) {
      s.Flick("Escape");
    } else if (r < 85) {
      s.Hold(s.Pick(keys), 1 + s.Below(200));
    } else {
      s.WaitFrames(s.Below(150));  // the text coasts and the fire burns
    }
    s.Gap(12);
  }
}

// Random steps on whatever form screen is up: rows typed and entered,
// lists walked and ticked, yes/no answers, aborts asked for and answered
// either way, keys held across screens, bursts of any keys.
void FormChaos(SoakScript& s, int steps) {
  const std::vector<std::string> keys = KeysWithout({"Escape"});
  const std::vector<std::string> listKeys = {"Up", "Down", "Space", "Enter"};
  for (int i = 0; i < steps; ++i) {
    const int r = s.Below(100);
    if (r < 30) {
      s.Type(s.RandomText(s.Chance(10) ? 60 : 12, ""));
      s.Gap(3);
      if (s.Chance(70)) s.Tap("Enter");
    } else if (r < 45) {
      for (int k = s.Below(6); k >= 0; --k) {
        s.Tap(s.Chance(60) ? (s.Chance(50) ? "Down" : "Up") : "Space");
        s.Gap(10);
      }
      if (s.Chance(80)) s.Tap("Enter");
    } else if (r < 52) {
      s.Tap(s.Chance(40) ? "Y" : "N");
    } else if (r < 58) {
      s.Flick("Escape");
      s.Gap(4);
      s.Tap(s.Chance(15) ? "Y" : s.Chance(70) ? "N" : s.Pick(keys));
    } else if (r < 64) {
      s.Burst(std::vector<std::string>(static_cast<size_t>(1 + s.Below(5)), "Backspace"));
    } else if (r < 70) {
      s.Hold(s.Chance(60) ? s.Pick(listKeys) : s.Pick(keys), 1 + s.Below(100));
    } else if (r < 78) {
      std::vector<std::string> burst(static_cast<size_t>(2 + s.Below(5)));
      for (auto& key : burst) key = s.Pick(keys);
      s.Burst(burst);
    } else if (r < 85) {
      s.Tap("Enter");
    } else {
      s.Tap(s.Pick(keys));
    }
    s.Gap(6);
  }
}

// A sloppy applicant: fills the fourteen rows (some answers too long, some
// corrected, an abort asked for and taken back), answers the board
// question, then ticks and answers whatever comes, with chaos in between,
// and now and then gives up half way.
void Applicant(SoakScript& s) {
  for (int row = 1; row <= 14; ++row) {
    if (s.Chance(10)) {
      s.Flick("Escape");
      s.Gap(3);
      s.Tap("N");
      s.Gap(3);
    }
    s.Type(s.RandomText(s.Chance(15) ? 50 : 16, ""));
    s.Gap(3);
    if (s.Chance(15)) s.Burst(std::vector<std::string>(static_cast<size_t>(1 + s.Below(4)), "Backspace"));
    s.Tap("Enter");
    s.WaitFrames(8);  // the form pauses 100 ms on the next row
    if (s.Chance(5)) FormChaos(s, 1);
  }
  s.Tap(s.Chance(50) ? "Y" : "N");
  for (int step = 0; step < 14; ++step) {
    s.Gap(10);
    if (s.Chance(50)) {
      for (int k = s.Below(8); k >= 0; --k) {
        s.Tap(s.Chance(50) ? "Down" : "Space");
        s.WaitFrames(9);  // one step of the list every 100 ms
      }
      s.Tap("Enter");
    } else {
      s.Type(s.RandomText(24, ""));
      s.Gap(3);
      if (s.Chance(12)) {  // gives up: the file keeps the lines so far
        s.Flick("Escape");
        s.Gap(3);
        s.Tap("Y");
      } else {
        s.Tap("Enter");
      }
    }
    if (s.Chance(10)) FormChaos(s, 1);
  }
}

// Opens the form with A and works it, then brings it back to the main loop
// whatever state it is in: N answers every yes/no question and types into
// text, Enter finishes every text, row and list, and any key leaves the
// notice and upload screens.
void FormSession(SoakScript& s) {
  s.Wait(s.HeldUntil() > s.Now() ? s.HeldUntil() - s.Now() : 0);
  s.WaitFrames(3);
  s.Tap("A");
  s.WaitFrames(3);
  if (s.Chance(60)) Applicant(s);
  else FormChaos(s, 20 + s.Below(150));
  s.Wait(s.HeldUntil() > s.Now() ? s.HeldUntil() - s.Now() : 0);
  for (int step = 0; step < 60; ++step) {
    s.WaitFrames(2);
    s.Tap("N");
    s.WaitFrames(2);
    s.Tap("Enter");
  }
  s.WaitFrames(3);
}

std::string ReaderScript(uint64_t seed, long frames, Ending ending) {
  SoakScript s(seed);
  s.WaitFrames(70);  // the fade-in takes the first 64 frames
  while (s.Now() < static_cast<uint64_t>(frames) * 1000) {
    Browse(s, 20 + s.Below(60));
    FormSession(s);
  }
  if (ending == Ending::Escape) {
    s.Tap("Escape");
  } else if (ending == Ending::UsedUp) {
    s.Tap("A");
    s.WaitFrames(3);
    s.Type("last words");  // then the field form waits for the next key
  }
  return s.Text();
}

// The promo sees only Escape; every other key must leave it untouched.
std::string PromoScript(uint64_t seed, long frames, Ending ending) {
  SoakScript s(seed);
  const std::vector<std::string> keys = KeysWithout({"Escape"});
  while (s.Now() < static_cast<uint64_t>(frames) * 1000) {
    const int r = s.Below(100);
    if (r < 40) {
      s.Tap(s.Pick(keys));
    } else if (r < 55) {
      s.Hold(s.Pick(keys), 1 + s.Below(300));
    } else if (r < 70) {
      std::vector<std::string> burst(static_cast<size_t>(2 + s.Below(5)));
      for (auto& key : burst) key = s.Pick(keys);
      s.Burst(burst);
    } else if (r < 80) {
      s.Type(s.RandomText(30, ""));
    } else {
      s.Flick("Escape");  // pressed and released between two polls: missed
    }
    s.Gap(20);
  }
  if (ending == Ending::Escape) {
    s.Wait(s.HeldUntil() > s.Now() ? s.HeldUntil() - s.Now() : 0);
    s.Wait(1000 - s.Now() % 1000);  // on a frame time: the poll after that frame sees it
    s.Tap("Escape");
  }
  return s.Text();
}

struct SoakCase {
  const char* name;
  bool promo;
  uint64_t seed;
  Ending ending;
  bool music;  // --audio-out: the music plays, and fades at the end
};

void PrintTo(const SoakCase& c, std::ostream* os) { *os << c.name; }

// Ranges of the traced variables, both ends included.
struct Range {
  const char* name;
  long low;
  long high;
};
const std::vector<Range> kReaderRanges = {
    {"TopLine", 0, 190},     {"FineOffset", 0, 8},   {"ScrollSpeed", -8, 8},  {"LogoInset", 0, 5},
    {"PageDownActive", 0, 1}, {"PageUpActive", 0, 1}, {"EndActive", 0, 1},     {"HomeActive", 0, 1},
    {"LogoInsetStep", -1, 1}, {"TextColour", 0, 15}};
const std::vector<Range> kPromoRanges = {
    {"Zoom", 2, 150},    {"ZoomStep", -1, 1},  {"OverlayRow", 0, 54}, {"OverlayMovingDown", 0, 1},
    {"AngleStep", -1, 1}, {"PageIndex", 0, 29}, {"PageColour", 1, 2},  {"FadeStep", 0, 31}};

// Checks every trace line; returns the number of the last frame.
long CheckTrace(const std::string& path, const std::vector<Range>& ranges, bool reader) {
  const std::vector<TraceLine> trace = ReadTrace(path);
  long frame = 0;
  int problems = 0;
  for (const TraceLine& line : trace) {
    if (Field(line, "frame") != frame + 1 && ++problems <= 10)
      ADD_FAILURE() << "frame " << Field(line, "frame") << " follows frame " << frame;
    frame = Field(line, "frame");
    for (const Range& r : ranges) {
      const long value = Field(line, r.name);
      if ((value < r.low || value > r.high) && ++problems <= 10)
        ADD_FAILURE() << "frame " << frame << ": " << r.name << "=" << value << " outside " << r.low
                      << ".." << r.high;
    }
    if (reader) {
      const long glides = Field(line, "PageDownActive") + Field(line, "PageUpActive") +
                          Field(line, "EndActive") + Field(line, "HomeActive");
      if (glides > 1 && ++problems <= 10) ADD_FAILURE() << "frame " << frame << ": " << glides << " glides at once";
    }
  }
  return frame;
}

// The file check itself: it must accept the format and nothing else, or the
// soak proves nothing about the files.
TEST(SoakFileCheck, AcceptsTheFormatAndItsCutsOnly) {
  const std::vector<std::string> fields = {
      "YEZZZ, I Wanna Be A Member Of Valdoriel", "  ", "HANDLE         : Quill", "REAL NAME      : Mira",
      "BIRTHDATE [DMY]: 1", "ADRESS         : 2", "ZIP CODE       : 3", "CITY           : 4",
      "COUNTRY        : 5", "VOICE PHONE    : 6", "DATA PHONE     : ", "E-MAIL         : ",
      "COMPUTER(s)    : ", "               : ", "               : ", "FORMER GROUPS  : "};
  const std::vector<std::string> roles = {"  ", "I Wanna Be A :", "  ", "        [X] OTHER     :  juggling", "  ",
                                          "        [X] CODER     :  [X] Intro Coder",
                                          "                         [X] Door Coder",
                                          "                         LANGUAGES : Pascal", "  ",
                                          "        [X] COURIER   :  [X] National, country : Nowhere",
                                          "                         KIND OF MODEM : ISDN"};
  const std::vector<std::string> closing = {"  ", "  ",
                                            "                 Upload To NoRtHeRn StAtIoN +99-21-5550147"};
  auto file = [](std::vector<std::vector<std::string>> parts, const char* end = "\r\n") {
    std::string text;
    for (const auto& part : parts)
      for (const auto& line : part) text += line + end;
    return text;
  };
  auto with = [](std::vector<std::string> lines, size_t at, const std::string& line) {
    lines[at] = line;
    return lines;
  };
  struct Case {
    const char* name;
    std::string bytes;
    bool good;
    bool complete;
  };
  const Case cases[] = {
      {"complete", file({fields, roles, closing}), true, true},
      {"cut after the fields", file({fields}), true, false},
      {"cut inside the blocks", file({fields, {roles.begin(), roles.begin() + 6}}), true, false},
      {"LF alone", file({fields, roles, closing}, "\n"), false, false},
      {"no line end at the end", file({fields, roles, closing}).substr(0, file({fields, roles, closing}).size() - 2), false, false},
      {"a tab", file({with(fields, 3, "REAL NAME      : Mi\tra"), roles, closing}), false, false},
      {"a byte above 126", file({with(fields, 3, "REAL NAME      : Mi\xe9ra"), roles, closing}), false, false},
      {"an answer of 41", file({with(fields, 3, "REAL NAME      : " + std::string(41, 'x')), roles, closing}), false, false},
      {"a wrong label", file({with(fields, 4, "BIRTHDAY       : 1"), roles, closing}), false, false},
      {"items out of order", file({fields, with(roles, 5, "        [X] CODER     :  [X] Door Coder"), closing}), false, false},
      {"an unknown modem", file({fields, with(roles, 10, "                         KIND OF MODEM : 56k"), closing}), false, false},
      {"blocks out of order", file({fields, {"  ", "I Wanna Be A :", "  ", "        [X] ARTIST    :  ",
                                             "                         DRAW PROGRAM(S) : x", "  ",
                                             "        [X] OTHER     :  y"}, closing}), false, false},
      {"lines after the upload line", file({fields, roles, closing, {"  "}}), false, false},
      {"fields missing", file({{fields.begin(), fields.begin() + 10}}), false, false},
  };
  for (const Case& c : cases) {
    const AplCheck check = CheckApplicationFile(c.bytes);
    EXPECT_EQ(c.good, check.problem.empty()) << c.name << ": " << check.problem;
    EXPECT_EQ(c.complete, check.complete) << c.name;
  }
}

class Soak : public ::testing::TestWithParam<SoakCase> {};

TEST_P(Soak, EndsAsBuiltWithEverythingInRange) {
  const SoakCase& c = GetParam();
  const long frames = SoakFrames();
  const std::string dir = MakeTempDir(std::string("soak-") + c.name);
  const std::string script = c.promo ? PromoScript(c.seed, frames, c.ending) : ReaderScript(c.seed, frames, c.ending);
  WriteFile(dir + "/keys.txt", script);
  // A run that ends by itself gets room to spare: it can never show more
  // frames than the script has frame times.
  const long maxFrames = c.ending == Ending::MaxFrames ? frames : 4 * frames + 10000;
  std::vector<std::string> args = {"--headless", "--keys",     "keys.txt",  "--max-frames", std::to_string(maxFrames),
                                   "--trace",    "trace.txt", "--dump",    "dump.json"};
  if (c.music) args.insert(args.end(), {"--audio-out", "/dev/null"});
  const RunResult run = RunIn(dir, c.promo ? PROMO_BINARY : READER_BINARY, args);

  const long last = CheckTrace(dir + "/trace.txt", c.promo ? kPromoRanges : kReaderRanges, !c.promo);
  const Dump dump = ReadDump(dir + "/dump.json");
  EXPECT_EQ(last, dump.frames);
  switch (c.ending) {
    case Ending::MaxFrames:
      EXPECT_EQ(0, run.status) << run.err;
      EXPECT_EQ("", run.err);
      EXPECT_EQ(maxFrames, last);
      EXPECT_EQ("13h", dump.mode);
      break;
    case Ending::Escape:
      EXPECT_EQ(0, run.status) << run.err;
      EXPECT_EQ("", run.err);
      EXPECT_LT(last, maxFrames);
      EXPECT_EQ("3", dump.mode);
      if (c.promo) {
        EXPECT_EQ(0u, run.out.find(" = Intro Coded By ")) << run.out;
        // Escape went down right after frame T, and the poll after frame T sees it.
        const size_t at = script.rfind('\n', script.size() - 2) + 1;
        EXPECT_EQ(std::stol(script.substr(at)), last);
      } else {
        EXPECT_NE("", run.out);  // the end screen stays above the prompt
      }
      break;
    case Ending::UsedUp:
      EXPECT_EQ(3, run.status) << run.err;
      EXPECT_EQ("reader: the key script is used up at frame " + std::to_string(last) +
                    " while the program waits for a key\n",
                run.err);
      EXPECT_EQ("13h", dump.mode);
      break;
  }

  // Every application file: printable characters, CR LF, the format's lines.
  int files = 0;
  int complete = 0;
  int blocks = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 4 || name.substr(name.size() - 4) != ".APL") continue;
    ++files;
    const AplCheck check = CheckApplicationFile(ReadFile(entry.path().string()));
    EXPECT_EQ("", check.problem) << name;
    complete += check.complete ? 1 : 0;
    blocks += check.roleBlocks;
  }
  if (!c.promo) {
    // The soak must reach the file, or it soaks less than it claims.
    EXPECT_GT(files, 0);
    std::printf("%s: %ld frames, %d application files (%d complete, %d role blocks)\n", c.name, last, files,
                complete, blocks);
  } else {
    EXPECT_EQ(0, files);
  }
  if (HasFailure() || std::getenv("VALDORIEL_SOAK_KEEP") != nullptr) {
    const fs::path kept = fs::temp_directory_path() / (std::string("valdoriel-soak-") + c.name);
    fs::remove_all(kept);
    fs::copy(dir, kept, fs::copy_options::recursive);
    std::printf("%s: the run is kept in %s\n", c.name, kept.string().c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, Soak,
                         ::testing::Values(SoakCase{"ReaderToMaxFrames", false, 1, Ending::MaxFrames, false},
                                           SoakCase{"ReaderToEscape", false, 2, Ending::Escape, true},
                                           SoakCase{"ReaderUsedUp", false, 3, Ending::UsedUp, false},
                                           SoakCase{"PromoToMaxFrames", true, 4, Ending::MaxFrames, false},
                                           SoakCase{"PromoToEscape", true, 5, Ending::Escape, true}),
                         [](const ::testing::TestParamInfo<SoakCase>& p) { return p.param.name; });

}  // namespace
