// Whole applications typed into the real reader, headless, and the .APL
// file they leave, byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "settings/home_board.h"
#include "tests/run_util.h"

namespace fs = std::filesystem;

namespace {

// Builds a key script with absolute frame times, leaving room after every
// step for the form's pauses and redraws.
class Script {
 public:
  Script& Tap(const std::string& key) {
    Line("tap " + key);
    time_ += 10;
    return *this;
  }
  Script& Taps(std::initializer_list<const char*> keys) {
    for (const char* key : keys) Tap(key);
    return *this;
  }
  Script& Type(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) quoted += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    Line("type " + quoted + "\"");
    time_ += static_cast<long>(text.size()) + 10;
    return *this;
  }
  // A text question: the answer, then Enter.
  Script& Answer(const std::string& text) {
    if (!text.empty()) Type(text);
    return Tap("Enter");
  }
  const std::string& Text() const { return text_; }

 private:
  void Line(const std::string& event) { text_ += std::to_string(time_) + " " + event + "\n"; }
  long time_ = 70;  // the intro takes the first 64 frames
  std::string text_;
};

using Answers = std::array<std::string, 14>;

const Answers kApplicant = {"Quill",        "Mira Holt",  "03-04-79",      "12 Lantern Row",
                            "4471",         "Brackwater", "Nowhere",       "+99-21-5550199",
                            "",             "quill@valdoriel.invalid", "P133, 16 MB", "",
                            "",             "none"};

void OpenForm(Script& s) { s.Tap("A"); }

void FillFields(Script& s, const Answers& answers) {
  for (const std::string& answer : answers) s.Answer(answer);
}

using Lines = std::vector<std::string>;

Lines FieldLines(const Answers& a) {
  const char* labels[14] = {"HANDLE         : ", "REAL NAME      : ", "BIRTHDATE [DMY]: ",
                            "ADRESS         : ", "ZIP CODE       : ", "CITY           : ",
                            "COUNTRY        : ", "VOICE PHONE    : ", "DATA PHONE     : ",
                            "E-MAIL         : ", "COMPUTER(s)    : ", "               : ",
                            "               : ", "FORMER GROUPS  : "};
  Lines lines = {"YEZZZ, I Wanna Be A Member Of Valdoriel", "  "};
  for (int i = 0; i < 14; ++i) lines.push_back(labels[i] + a[i]);
  return lines;
}

const Lines kRoleSection = {"  ", "I Wanna Be A :"};
const Lines kClosing = {"  ", "  ", std::string("                 Upload To NoRtHeRn StAtIoN ") + kHomeBoardNumber};

Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::string FileText(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

RunResult RunReader(const std::string& dir, const Script& script, std::vector<std::string> extra = {},
                    long maxFrames = 20000) {
  WriteFile(dir + "/keys.txt", script.Text());
  std::vector<std::string> args = {"--headless", "--keys", "keys.txt", "--max-frames", std::to_string(maxFrames)};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunIn(dir, READER_BINARY, args);
}

// Files the run left, without the test's own.
std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "keys.txt" && name != ".stdout" && name != ".stderr" && name != "dump.json") names.insert(name);
  }
  return names;
}

struct FormCase {
  const char* name;
  std::function<void(Script&)> keys;  // everything after the A that opens the form
  std::string file;                   // the name the application gets
  Lines lines;                        // empty: no application is written
  std::string before = {};            // a file of that name present before the run
};

// The applicant above, no BBS, then `roles` in the role list.
std::function<void(Script&)> Apply(char board, std::function<void(Script&)> rest) {
  return [board, rest](Script& s) {
    FillFields(s, kApplicant);
    s.Tap(std::string(1, board));
    rest(s);
  };
}

const Lines kDistroLabels = {"        [X] DISTRO    :  BBS NAME        : ", "                         PHONE NUMBA(s)  : ",
                             "                         NUMBER OF LIENS : ", "                         CALLERS/DAY     : ",
                             "                         HARDDISC SPACE  : ", "                         KIND OF MODEM(s): ",
                             "                         BBS PROGRAM     : ", "                         OTHER GROUPS    : "};

Lines DistroBlock(const std::array<std::string, 8>& answers) {
  Lines lines = {"  "};
  for (int i = 0; i < 8; ++i) lines.push_back(kDistroLabels[i] + answers[i]);
  return lines;
}

const std::array<std::string, 8> kBoard = {"The Lantern", "+99-21-5550100", "2", "40", "2 GB", "28k8", "HomeBrew BBS",
                                           ""};

void AnswerBoard(Script& s) {
  for (const std::string& answer : kBoard) s.Answer(answer);
}

const Lines kApplicantFields = FieldLines(kApplicant);

std::vector<FormCase> Cases() {
  return {
      {"NoRoleNoBoard", Apply('N', [](Script& s) { s.Taps({"Enter", "Escape"}); }), "QUILL.APL",
       Join({kApplicantFields, kRoleSection, kClosing})},

      {"SeveralCoderItems",
       Apply('N',
             [](Script& s) {
               s.Taps({"Space", "Enter"});                                  // Coder
               s.Taps({"Down", "Space", "Down", "Down", "Space", "Enter"});  // items 2 and 4
               s.Answer("Pascal, asm").Tap("Escape");
             }),
       "QUILL.APL",
       Join({kApplicantFields, kRoleSection,
             {"  ", "        [X] CODER     :  [X] Intro Coder", "                         [X] Door Coder",
              "                         LANGUAGES : Pascal, asm"},
             kClosing})},

      {"EveryRoleInFixedOrder",
       Apply('N',
             [](Script& s) {
               // Ticked from the bottom up; asked in the fixed order.
               s.Taps({"Up", "Space", "Up", "Space", "Up", "Space", "Up", "Space", "Up", "Space", "Up", "Space",
                       "Enter"});
               s.Answer("Sysop help");                                        // Other
               s.Tap("Enter").Answer("C");                                    // Coder, nothing ticked
               s.Taps({"Space", "Up", "Space", "Up", "Up", "Space", "Enter"});  // IT, HSC, Other
               s.Answer("Tracker 3").Answer("OPL2 clone");
               s.Taps({"Down", "Space", "Enter"}).Answer("Deluxe Brush");      // High-resolution
               // National, 28k8 and ISDN: one cursor through both lists.
               s.Taps({"Space", "Down", "Down", "Down", "Space", "Down", "Down", "Space", "Enter"});
               s.Answer("Nowhere");
               AnswerBoard(s);
               s.Tap("Escape");
             }),
       "QUILL.APL",
       Join({kApplicantFields, kRoleSection, {"  ", "        [X] OTHER     :  Sysop help"},
             {"  ", "        [X] CODER     :  ", "                         LANGUAGES : C"},
             {"  ", "        [X] COMPOSER  :  [X] IT", "                         [X] HSC",
              "                         [X] Other", "                         TRACKER(S)    : Tracker 3",
              "                         YAR SOUNDCARD : OPL2 clone"},
             {"  ", "        [X] ARTIST    :  [X] High-resolution",
              "                         DRAW PROGRAM(S) : Deluxe Brush"},
             {"  ", "        [X] COURIER   :  [X] National, country : Nowhere",
              "                         KIND OF MODEM : 28k8 Modem"},
             DistroBlock(kBoard), kClosing})},

      {"InterNationalAloneNoModem",
       Apply('N',
             [](Script& s) {
               s.Taps({"Down", "Down", "Down", "Space", "Enter"});  // Courier
               s.Taps({"Down", "Space", "Enter"});                  // no country question follows
               s.Tap("Escape");
             }),
       "QUILL.APL",
       Join({kApplicantFields, kRoleSection,
             {"  ", "        [X] COURIER   :  [X] InterNational", "                         KIND OF MODEM : "},
             kClosing})},

      {"BoardWithoutDistro",
       Apply('Y',
             [](Script& s) {
               s.Tap("Enter");
               AnswerBoard(s);
               s.Tap("Escape");
             }),
       "QUILL.APL", Join({kApplicantFields, kRoleSection, DistroBlock(kBoard), kClosing})},

      {"OtherWithEditing",
       Apply('N',
             [](Script& s) {
               s.Taps({"Up", "Space", "Enter"});
               s.Type("Demo party organiser!").Taps({"Backspace", "Tab", "Down", "Left"});
               s.Answer("").Tap("Escape");
             }),
       "QUILL.APL",
       Join({kApplicantFields, kRoleSection, {"  ", "        [X] OTHER     :  Demo party organiser"}, kClosing})},

      {"AbortInTextQuestion",
       Apply('N',
             [](Script& s) {
               s.Taps({"Space", "Down", "Space", "Enter"});  // Coder and Composer
               s.Taps({"Space", "Enter"});
               s.Type("Pasc").Taps({"Escape", "N"}).Type("al").Taps({"Escape", "Y"});
               s.Tap("Escape");  // leaves the reader
             }),
       "QUILL.APL",
       Join({kApplicantFields, kRoleSection,
             {"  ", "        [X] CODER     :  [X] Util/Program Coder", "                         LANGUAGES : Pascal"}})},

      {"AbortInTickList",
       Apply('N',
             [](Script& s) {
               s.Taps({"Up", "Space", "Down", "Down", "Space", "Enter"});  // Other and Composer
               s.Answer("Tea");
               // The abort takes effect only when the list is left.
               s.Taps({"Space", "Escape", "Y", "Down", "Space", "Enter"});
               s.Tap("Escape");
             }),
       "QUILL.APL", Join({kApplicantFields, kRoleSection, {"  ", "        [X] OTHER     :  Tea"}})},

      {"AbortInCountryQuestion",
       Apply('N',
             [](Script& s) {
               s.Taps({"Up", "Space", "Up", "Up", "Space", "Enter"});  // Other and Courier
               s.Answer("Tea");
               s.Taps({"Space", "Enter"}).Type("Nowh").Taps({"Escape", "Y", "Escape"});
             }),
       "QUILL.APL", Join({kApplicantFields, kRoleSection, {"  ", "        [X] OTHER     :  Tea"}})},

      {"AbortInRoleList",
       Apply('N', [](Script& s) { s.Taps({"Space", "Escape", "Y", "Enter", "Escape"}); }), "QUILL.APL",
       kApplicantFields},

      {"AbortBeforeTheFile",
       [](Script& s) { s.Type("Quill").Taps({"Escape", "Y", "Escape"}); }, "QUILL.APL", {},
       "an earlier application\r\n"},

      {"IncompleteForm",
       [](Script& s) {
         Answers partial = kApplicant;
         partial[5] = "";  // CITY
         FillFields(s, partial);
         s.Tap("Escape");  // dismisses the notice and leaves the reader
       },
       "QUILL.APL", {}, "an earlier application\r\n"},

      {"SecondRunStartsAfresh",
       [](Script& s) {
         FillFields(s, kApplicant);
         s.Taps({"N", "Space", "Enter", "Escape", "Y", "Enter"});  // aborted in the coder list
         s.Tap("A");                                                // the form again, from nothing
         FillFields(s, kApplicant);
         s.Taps({"Escape", "N", "Enter", "Escape"});  // Escape does nothing at the board question
       },
       "QUILL.APL", Join({kApplicantFields, kRoleSection, kClosing})},

      {"FieldEditing",
       [](Script& s) {
         s.Type("Quilx").Tap("Backspace").Type("l").Tap("Enter");
         s.Type("Mira Holt of the Long Winter Road and Beyond");  // 44: the last 4 are ignored
         s.Taps({"Escape", "N", "Up"}).Type("!");                // answers kept; row 1
         s.Tap("Up").Type("old crew");                            // row 14
         s.Taps({"Down", "Down", "Enter"});                       // rows 1, 2, 3
         for (int row = 3; row <= 13; ++row) s.Answer(kApplicant[row - 1]);
         s.Taps({"Enter", "N", "Enter", "Escape"});
       },
       "QUILL!.APL",
       Join({FieldLines({"Quill!", "Mira Holt of the Long Winter Road and Be", "03-04-79", "12 Lantern Row", "4471",
                         "Brackwater", "Nowhere", "+99-21-5550199", "", "quill@valdoriel.invalid", "P133, 16 MB",
                         "", "", "old crew"}),
             kRoleSection, kClosing})},
  };
}

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class FormApplication : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormApplication, WritesTheFileByteForByte) {
  const FormCase& c = GetParam();
  const std::string dir = MakeTempDir(std::string("form-") + c.name);
  if (!c.before.empty()) WriteFile(dir + "/" + c.file, c.before);
  Script script;
  OpenForm(script);
  c.keys(script);
  const RunResult run = RunReader(dir, script);
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ("", run.err);
  if (c.lines.empty()) {
    EXPECT_EQ(c.before.empty() ? std::set<std::string>{} : std::set<std::string>{c.file}, FilesIn(dir));
    if (!c.before.empty()) {
      EXPECT_EQ(c.before, ReadFile(dir + "/" + c.file));
    }
  } else {
    EXPECT_EQ(std::set<std::string>{c.file}, FilesIn(dir));
    EXPECT_EQ(FileText(c.lines), ReadFile(dir + "/" + c.file));
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, FormApplication, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FormCase>& p) { return p.param.name; });

struct HandleCase {
  const char* name;
  const char* handle;
  const char* file;
};

void PrintTo(const HandleCase& c, std::ostream* os) { *os << c.name; }

class FormHandle : public ::testing::TestWithParam<HandleCase> {};

// The name comes from the handle, and can only name a file here.
TEST_P(FormHandle, NamesTheFile) {
  const HandleCase& c = GetParam();
  const std::string dir = MakeTempDir(std::string("form-handle-") + c.name);
  fs::create_directories(dir + "/work");
  WriteFile(dir + "/work/" + c.file, "stale, replaced by the new application\r\n");
  Answers answers = kApplicant;
  answers[0] = c.handle;
  Script script;
  OpenForm(script);
  FillFields(script, answers);
  script.Taps({"N", "Enter", "Escape"});
  const RunResult run = RunReader(dir + "/work", script);
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(std::set<std::string>{c.file}, FilesIn(dir + "/work"));
  EXPECT_EQ(FileText(Join({FieldLines(answers), kRoleSection, kClosing})), ReadFile(dir + "/work/" + c.file));
  EXPECT_EQ(std::set<std::string>{"work"}, FilesIn(dir));
}

INSTANTIATE_TEST_SUITE_P(Handles, FormHandle,
                         ::testing::Values(HandleCase{"Spaces", "ab cd", "AB_CD.APL"},
                                           HandleCase{"Long", "longhandle", "LONGHAND.APL"},
                                           HandleCase{"OnlySpaces", "   ", "___.APL"},
                                           HandleCase{"ParentPath", "../up/x", ".._UP_X.APL"},
                                           HandleCase{"WindowsPath", "c:\\b|d*?", "C__B_D__.APL"}),
                         [](const ::testing::TestParamInfo<HandleCase>& p) { return p.param.name; });

// The keys of a complete application up to and past the board question.
Script FullApplication() {
  Script s;
  OpenForm(s);
  FillFields(s, kApplicant);
  s.Taps({"N", "Space", "Enter", "Space", "Enter"}).Answer("Pascal").Tap("Escape");
  return s;
}

struct FailureCase {
  const char* name;
  std::function<void(const std::string& dir)> prepare;
  int status;
  std::string message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FormFileFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FormFileFailure, EndsInTextModeWithTheCode) {
  const FailureCase& c = GetParam();
  const std::string dir = MakeTempDir(std::string("form-fail-") + c.name);
  c.prepare(dir);
  const RunResult run = RunReader(dir, FullApplication(), {"--dump", "dump.json"});
  EXPECT_EQ(c.status, run.status);
  EXPECT_EQ(c.message, run.err);
  const Dump dump = ReadDump(dir + "/dump.json");
  EXPECT_EQ("3", dump.mode);
  EXPECT_EQ(c.status, dump.exitStatus);
  EXPECT_EQ("", run.out);  // the text page is blank: nothing left on it
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FormFileFailure,
    ::testing::Values(
        FailureCase{"DiskFull", [](const std::string& dir) { fs::create_symlink("/dev/full", dir + "/QUILL.APL"); },
                    101, "reader: cannot write QUILL.APL: No space left on device (error 101)\n"},
        FailureCase{"DirectoryInTheWay", [](const std::string& dir) { fs::create_directory(dir + "/QUILL.APL"); }, 5,
                    "reader: cannot create QUILL.APL: Is a directory (error 5)\n"},
        FailureCase{"PathMissing",
                    [](const std::string& dir) { fs::create_symlink("missing/QUILL.APL", dir + "/QUILL.APL"); }, 3,
                    "reader: cannot create QUILL.APL: No such file or directory (error 3)\n"}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return p.param.name; });

TEST(FormFileFailure, DirectoryInTheWayStaysEmpty) {
  const std::string dir = MakeTempDir("form-fail-dir");
  fs::create_directory(dir + "/QUILL.APL");
  RunReader(dir, FullApplication());
  EXPECT_TRUE(fs::is_empty(dir + "/QUILL.APL"));
}

// A disk that fills up in the middle of the file: what was written stays.
TEST(FormFileFailure, DiskFullMidFileKeepsEveryByteWritten) {
  const std::string dir = MakeTempDir("form-fail-limit");
  const std::string full =
      FileText(Join({kApplicantFields, kRoleSection, {"  ", "        [X] CODER     :  [X] Util/Program Coder",
                                                      "                         LANGUAGES : Pascal"},
                     kClosing}));
  constexpr size_t kLimit = 512;  // ulimit -f 1: one block of 512 bytes
  ASSERT_GT(full.size(), kLimit);
  const Script script = FullApplication();
  WriteFile(dir + "/keys.txt", script.Text());
  // The file size limit makes the write fail as a full disk would.
  const RunResult run = RunIn(dir, "/bin/sh",
                              {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", READER_BINARY, "--headless",
                               "--keys", "keys.txt", "--max-frames", "20000"});
  EXPECT_EQ(101, run.status);
  EXPECT_EQ(0u, run.err.find("reader: cannot write QUILL.APL: ")) << run.err;
  EXPECT_NE(std::string::npos, run.err.find("(error 101)\n")) << run.err;
  EXPECT_EQ(full.substr(0, kLimit), ReadFile(dir + "/QUILL.APL"));
}

// Closing the window in the middle of the form leaves the lines so far.
TEST(FormFileEnd, WindowClosedInAListKeepsTheLinesSoFar) {
  const std::string dir = MakeTempDir("form-closed");
  Script script;
  OpenForm(script);
  FillFields(script, kApplicant);
  script.Taps({"N", "Space", "Enter", "Space"});  // the coder list stays open until the run ends
  const RunResult run = RunReader(dir, script, {}, 3000);
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(FileText(Join({kApplicantFields, kRoleSection})), ReadFile(dir + "/QUILL.APL"));
}

}  // namespace
