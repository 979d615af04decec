// Whole applications typed into the real reader, headless, and the .APL
// file they leave, byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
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
  // An event at a time of its own; the script's clock stays.
  Script& At(long time, const std::string& event) {
    text_ += std::to_string(time) + " " + event + "\n";
    return *this;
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
               // National, InterNational and the first modem.
               s.Taps({"Space", "Down", "Space", "Down", "Space", "Enter"});
               s.Type("Nowh").Taps({"Escape", "Y", "Escape"});
             }),
       // Repair: the courier block keeps what was typed, as every aborted
       // question keeps its line; no block follows it.
       "QUILL.APL",
       Join({kApplicantFields, kRoleSection, {"  ", "        [X] OTHER     :  Tea"},
             {"  ", "        [X] COURIER   :  [X] National, country : Nowh", "                         [X] InterNational",
              "                         KIND OF MODEM : 14k4 Modem"}})},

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

// The name comes from the handle (the name rule itself is the unit tests'
// table), replaces a file of that name, and can only name a file here.
TEST(FormHandle, NamesAFileInTheCurrentDirectoryOnly) {
  const std::string dir = MakeTempDir("form-handle");
  fs::create_directories(dir + "/work");
  WriteFile(dir + "/work/.._UP_X.APL", "stale, replaced by the new application\r\n");
  Answers answers = kApplicant;
  answers[0] = "../up/x";
  Script script;
  OpenForm(script);
  FillFields(script, answers);
  script.Taps({"N", "Enter", "Escape"});
  const RunResult run = RunReader(dir + "/work", script);
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(std::set<std::string>{".._UP_X.APL"}, FilesIn(dir + "/work"));
  EXPECT_EQ(FileText(Join({FieldLines(answers), kRoleSection, kClosing})), ReadFile(dir + "/work/.._UP_X.APL"));
  EXPECT_EQ(std::set<std::string>{"work"}, FilesIn(dir));
}

// The keys of a complete application up to and past the board question.
Script FullApplication() {
  Script s;
  OpenForm(s);
  FillFields(s, kApplicant);
  s.Taps({"N", "Space", "Enter", "Space", "Enter"}).Answer("Pascal").Tap("Escape");
  return s;
}

// The full application's file, as FullApplication() writes it.
std::string FullApplicationFile() {
  return FileText(Join({kApplicantFields, kRoleSection,
                        {"  ", "        [X] CODER     :  [X] Util/Program Coder",
                         "                         LANGUAGES : Pascal"},
                        kClosing}));
}

// What stands under the application's name before the run. Only a regular
// file of the current directory is ever written, and then as a new file:
// anything else is left as it was, with nothing written anywhere.
struct NameCase {
  const char* name;
  std::function<void(const std::string& dir)> plant;  // dir/work is the run's directory
  int status;
  std::string message;  // empty: the run ends normally
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

const char kPrecious[] = "precious, outside the current directory\n";

std::string Refusal(const char* what) {
  return std::string("reader: cannot create QUILL.APL: the name is ") + what + " (error 5)\n";
}

class FormFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(FormFileName, WritesOnlyANewRegularFileHere) {
  const NameCase& c = GetParam();
  const std::string dir = MakeTempDir(std::string("form-name-") + c.name);
  fs::create_directories(dir + "/work");
  WriteFile(dir + "/outside.txt", kPrecious);
  c.plant(dir);
  const auto planted = fs::symlink_status(dir + "/work/QUILL.APL").type();
  const RunResult run = RunReader(dir + "/work", FullApplication(), {"--dump", "dump.json"});
  EXPECT_EQ(c.status, run.status);
  EXPECT_EQ(c.message, run.err);
  // Nothing outside the directory changed or appeared.
  EXPECT_EQ(kPrecious, ReadFile(dir + "/outside.txt"));
  EXPECT_EQ(1u, fs::hard_link_count(dir + "/outside.txt"));
  EXPECT_EQ((std::set<std::string>{"outside.txt", "work"}), FilesIn(dir));
  // Only the name itself is in the directory: no temporary file stays.
  EXPECT_EQ(std::set<std::string>{"QUILL.APL"}, FilesIn(dir + "/work"));
  if (c.status == 0) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir + "/work/QUILL.APL")));
    EXPECT_EQ(FullApplicationFile(), ReadFile(dir + "/work/QUILL.APL"));
  } else {
    // What was there stays, as it was.
    EXPECT_EQ(planted, fs::symlink_status(dir + "/work/QUILL.APL").type());
    EXPECT_EQ(c.status, ReadDump(dir + "/work/dump.json").exitStatus);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Planted, FormFileName,
    ::testing::Values(
        NameCase{"SymlinkToAFile",
                 [](const std::string& dir) { fs::create_symlink("../outside.txt", dir + "/work/QUILL.APL"); }, 5,
                 Refusal("a symbolic link")},
        NameCase{"SymlinkToNothing",
                 [](const std::string& dir) { fs::create_symlink("../created.txt", dir + "/work/QUILL.APL"); }, 5,
                 Refusal("a symbolic link")},
        NameCase{"SymlinkToADevice",
                 [](const std::string& dir) { fs::create_symlink("/dev/full", dir + "/work/QUILL.APL"); }, 5,
                 Refusal("a symbolic link")},
        NameCase{"SymlinkToADirectory",
                 [](const std::string& dir) { fs::create_directory_symlink("..", dir + "/work/QUILL.APL"); }, 5,
                 Refusal("a symbolic link")},
        // A pipe nobody reads would block an open for writing forever.
        NameCase{"NamedPipe",
                 [](const std::string& dir) { ASSERT_EQ(0, mkfifo((dir + "/work/QUILL.APL").c_str(), 0666)); }, 5,
                 Refusal("a named pipe")},
        NameCase{"Directory", [](const std::string& dir) { fs::create_directory(dir + "/work/QUILL.APL"); }, 5,
                 Refusal("a directory")},
        // A hard link shares its contents with the other name: the
        // application gets a file of its own instead.
        NameCase{"HardLink",
                 [](const std::string& dir) { fs::create_hard_link(dir + "/outside.txt", dir + "/work/QUILL.APL"); },
                 0, ""},
        NameCase{"RegularFile", [](const std::string& dir) { WriteFile(dir + "/work/QUILL.APL", "an old one\r\n"); },
                 0, ""}),
    [](const ::testing::TestParamInfo<NameCase>& p) { return p.param.name; });

TEST(FormFileName, PlantedDirectoryStaysEmpty) {
  const std::string dir = MakeTempDir("form-name-dir");
  fs::create_directory(dir + "/QUILL.APL");
  const RunResult run = RunReader(dir, FullApplication());
  EXPECT_EQ(5, run.status);
  EXPECT_TRUE(fs::is_empty(dir + "/QUILL.APL"));
}

// The file system's own failures, each provoked the way it happens: a disk
// that is full or read-only, a directory that has gone, one that may not
// be written. Each ends in text mode with the DOS code as the status.
struct FailureCase {
  const char* name;
  // A shell command run in the test's directory before the reader starts
  // in `work` below it; "$@" is the reader's command line.
  std::string setUp;
  bool privateMount;  // the set-up needs a mount of its own
  int status;
  std::string message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FormFileFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FormFileFailure, EndsInTextModeWithTheCode) {
  const FailureCase& c = GetParam();
  if (c.privateMount && !PrivateMountsWork()) GTEST_SKIP() << "unshare -rm cannot mount here: no private tmpfs";
  const std::string dir = MakeTempDir(std::string("form-fail-") + c.name);
  fs::create_directories(dir + "/work");
  WriteFile(dir + "/keys.txt", FullApplication().Text());
  std::vector<std::string> args;
  if (c.privateMount) args = {"-rm"};
  args.insert(args.end(), {"sh", "-c", c.setUp + " && exec \"$@\"", "sh", READER_BINARY, "--headless", "--keys",
                           dir + "/keys.txt", "--max-frames", "20000", "--dump", dir + "/dump.json"});
  const RunResult run = RunIn(dir, c.privateMount ? "unshare" : "sh", c.privateMount ? args : std::vector<std::string>(args.begin() + 1, args.end()));
  EXPECT_EQ(c.status, run.status);
  EXPECT_EQ(c.message, run.err);
  const Dump dump = ReadDump(dir + "/dump.json");
  EXPECT_EQ("3", dump.mode);
  EXPECT_EQ(c.status, dump.exitStatus);
  EXPECT_EQ("", run.out);  // headless, the text page is blank: nothing left on it
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FormFileFailure,
    ::testing::Values(
        // A tmpfs of one page, filled before the run: the file is created
        // but its first line cannot be stored.
        FailureCase{"DiskFull", "mount -t tmpfs -o size=4k tmpfs work && cd work && (cat /dev/zero > filler 2>/dev/null; true)",
                    true, 101, "reader: cannot write QUILL.APL: No space left on device (error 101)\n"},
        FailureCase{"WriteProtected", "mount -t tmpfs -o ro tmpfs work && cd work", true, 150,
                    "reader: cannot create QUILL.APL: Read-only file system (error 150)\n"},
        // The current directory was removed while the reader ran in it.
        FailureCase{"PathMissing", "mkdir gone && cd gone && rmdir ../gone", false, 3,
                    "reader: cannot create QUILL.APL: No such file or directory (error 3)\n"}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return p.param.name; });

// Permission bits do not stop root: as root, the reader runs as nobody.
bool CanDropRoot() {
  static const bool can =
      std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true >/dev/null 2>&1") == 0;
  return can;
}

// Runs the reader in dir/`work` (the run's own output stays in dir).
RunResult RunUnprivileged(const std::string& dir, const std::string& work, std::vector<std::string> args) {
  args.insert(args.begin(), READER_BINARY);
  if (geteuid() == 0) args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  args.insert(args.begin(), {"-c", "cd \"$0\" && exec \"$@\"", work});
  return RunIn(dir, "sh", args);
}

// A directory the user may not write in.
TEST(FormFileFailure, DirectoryWithoutWritePermission) {
  if (geteuid() == 0 && !CanDropRoot())
    GTEST_SKIP() << "running as root, which permission bits do not stop, and setpriv cannot drop it";
  const std::string dir = MakeTempDir("form-fail-permission");
  WriteFile(dir + "/keys.txt", FullApplication().Text());
  fs::create_directories(dir + "/work");
  fs::permissions(dir + "/work", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
  const RunResult run = RunUnprivileged(dir, "work", {"--headless", "--keys", "../keys.txt", "--max-frames", "20000"});
  fs::permissions(dir + "/work", fs::perms::owner_all);
  EXPECT_EQ(5, run.status);
  EXPECT_EQ("reader: cannot create QUILL.APL: Permission denied (error 5)\n", run.err);
  EXPECT_EQ((std::set<std::string>{}), FilesIn(dir + "/work"));
}

// A read-only file is not replaced, as DOS refused to create over one.
TEST(FormFileFailure, ReadOnlyFileStays) {
  if (geteuid() == 0 && !CanDropRoot())
    GTEST_SKIP() << "running as root, which permission bits do not stop, and setpriv cannot drop it";
  const std::string dir = MakeTempDir("form-fail-read-only");
  fs::permissions(dir, fs::perms::all);  // anyone may create files here
  WriteFile(dir + "/QUILL.APL", "kept\r\n");
  fs::permissions(dir + "/QUILL.APL", fs::perms::owner_read | fs::perms::others_read);
  WriteFile(dir + "/keys.txt", FullApplication().Text());
  const RunResult run = RunUnprivileged(dir, ".", {"--headless", "--keys", "keys.txt", "--max-frames", "20000"});
  EXPECT_EQ(5, run.status);
  EXPECT_EQ("reader: cannot create QUILL.APL: Permission denied (error 5)\n", run.err);
  EXPECT_EQ("kept\r\n", ReadFile(dir + "/QUILL.APL"));
  EXPECT_EQ(std::set<std::string>{"QUILL.APL"}, FilesIn(dir));
}

// A disk that fills up in the middle of the file: what was written stays.
TEST(FormFileFailure, DiskFullMidFileKeepsEveryByteWritten) {
  const std::string dir = MakeTempDir("form-fail-limit");
  const std::string full = FullApplicationFile();
  constexpr size_t kLimit = 512;  // ulimit -f 1: one block of 512 bytes
  ASSERT_GT(full.size(), kLimit);
  const Script script = FullApplication();
  WriteFile(dir + "/keys.txt", script.Text());
  // The file size limit makes the write fail as a full disk would.
  // No signal is ignored here: the program itself must not die of SIGXFSZ.
  const RunResult run = RunIn(dir, "/bin/sh",
                              {"-c", "ulimit -f 1; exec \"$0\" \"$@\"", READER_BINARY, "--headless",
                               "--keys", "keys.txt", "--max-frames", "20000"});
  EXPECT_EQ(101, run.status);
  EXPECT_EQ(0u, run.err.find("reader: cannot write QUILL.APL: ")) << run.err;
  EXPECT_NE(std::string::npos, run.err.find("(error 101)\n")) << run.err;
  EXPECT_EQ(1, std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
  EXPECT_EQ(full.substr(0, kLimit), ReadFile(dir + "/QUILL.APL"));

  // No byte may be written at all: the first line fails the same way. The
  // line goes out through a pipe, which the limit does not stop.
  const std::string none = MakeTempDir("form-fail-limit-zero");
  WriteFile(none + "/keys.txt", script.Text());
  const RunResult zero =
      RunIn(none, "/bin/sh",
            {"-c", "{ (ulimit -f 0; \"$0\" \"$@\"); echo $? > status; } 2>&1 | cat >&2", READER_BINARY,
             "--headless", "--keys", "keys.txt", "--max-frames", "20000"});
  EXPECT_EQ("101\n", ReadFile(none + "/status"));
  EXPECT_EQ("reader: cannot write QUILL.APL: File too large (error 101)\n", zero.err);
  EXPECT_EQ(0u, fs::file_size(none + "/QUILL.APL"));
}

// Repair: A held down through the intro opens the form at the first frame
// after it, its keystroke gone with the intro's flushes. The form's entry
// discards a keystroke only when one waits, so the first letter typed
// stays the handle's first letter.
TEST(FormEntry, AHeldThroughTheIntroLosesNoTypedLetter) {
  const std::string dir = MakeTempDir("form-entry-held");
  Script script;
  script.At(0, "down A").At(66, "up A");
  Answers answers = kApplicant;
  answers[0] = "Zed";
  FillFields(script, answers);
  script.Taps({"N", "Enter", "Escape"});
  const RunResult run = RunReader(dir, script);
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(std::set<std::string>{"ZED.APL"}, FilesIn(dir));
  EXPECT_EQ(FileText(Join({FieldLines(answers), kRoleSection, kClosing})), ReadFile(dir + "/ZED.APL"));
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
