// The headless harness against bad input: key scripts past their bounds,
// outputs that cannot be written before or during a run, and runs that
// wait for a key that can no longer come. Each ends with one clear line
// and its documented status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/run_util.h"

namespace fs = std::filesystem;

namespace {

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Runs `binary` headless in `dir` through sh, so that a case can add limits
// and pipes: "$@" is the program's command line.
RunResult RunThroughShell(const std::string& dir, const std::string& shell, const std::string& binary,
                          std::vector<std::string> args) {
  args.insert(args.begin(), {"-c", shell, "sh", binary, "--headless"});
  return RunIn(dir, "/bin/sh", args);
}

// ---- Key scripts past their bounds: status 2 before anything runs.

struct ScriptCase {
  const char* name;
  std::function<void(const std::string& dir)> make;  // writes what `keys` names
  std::string keys;                                  // the --keys argument
  std::string shell;                                 // runs the reader as "$@"
  std::string message;                               // the one line, from its start
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

std::string Repeat(const std::string& piece, size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

class KeyScriptBound : public ::testing::TestWithParam<ScriptCase> {};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST_P(KeyScriptBound, OneLineNamingTheFileAndStatus2) {
  const ScriptCase& c = GetParam();
  if (kAddressSanitizer && c.shell.find("ulimit -v") != std::string::npos)
    GTEST_SKIP() << "AddressSanitizer's shadow memory cannot start under an address-space limit";
  const std::string dir = MakeTempDir(std::string("script-") + c.name);
  if (c.make) c.make(dir);
  const RunResult run = RunThroughShell(dir, c.shell.empty() ? "exec \"$@\"" : c.shell, READER_BINARY,
                                        {"--keys", c.keys, "--dump", "dump.json"});
  EXPECT_EQ(2, run.status) << run.err;
  EXPECT_EQ(0u, run.err.rfind("reader: " + c.message, 0)) << run.err;
  EXPECT_EQ(1, Lines(run.err)) << run.err;
  EXPECT_EQ("", run.out);
  // Nothing ran: not even the dump was begun.
  EXPECT_FALSE(fs::exists(dir + "/dump.json"));
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, KeyScriptBound,
    ::testing::Values(
        ScriptCase{"LineLongerThan64KiB",
                   [](const std::string& d) { WriteFile(d + "/k", "# fine\n1 type \"" + Repeat("a", 70000) + "\"\n"); },
                   "k", "", "key script k, line 2: longer than 65536 bytes"},
        // Six million characters under a 600 MB address space: refused by
        // the line bound before anything grows.
        ScriptCase{"HugeLineUnderAnAddressLimit",
                   [](const std::string& d) { WriteFile(d + "/k", "1 type \"" + Repeat("b", 6000000) + "\"\n"); },
                   "k", "ulimit -v 600000; exec \"$@\"", "key script k, line 1: longer than 65536 bytes"},
        ScriptCase{"TooManyEvents",
                   [](const std::string& d) { WriteFile(d + "/k", Repeat("+0 tap A\n", 500001)); }, "k", "",
                   "key script k, line 500001: more than 1000000 key events"},
        ScriptCase{"TypedTextPastTheEvents",
                   [](const std::string& d) {
                     WriteFile(d + "/k", Repeat("1 type \"" + Repeat("c", 60000) + "\"\n", 9));
                   },
                   "k", "", "key script k, line 9: more than 1000000 key events"},
        ScriptCase{"NulByte", [](const std::string& d) { WriteFile(d + "/k", std::string("1 tap A\n2 tap\0B\n", 16)); },
                   "k", "", "key script k, line 2: holds a NUL byte"},
        ScriptCase{"NulInAComment",
                   [](const std::string& d) { WriteFile(d + "/k", std::string("# a\0b\n1 tap A\n", 14)); }, "k", "",
                   "key script k, line 1: holds a NUL byte"},
        ScriptCase{"DevZero", nullptr, "/dev/zero", "", "key script /dev/zero, line 1: holds a NUL byte"},
        ScriptCase{"Directory", [](const std::string& d) { fs::create_directory(d + "/keys.d"); }, "keys.d", "",
                   "key script keys.d is a directory"},
        ScriptCase{"DirectoryOnStandardInput", [](const std::string& d) { fs::create_directory(d + "/keys.d"); },
                   "-", "exec \"$@\" < keys.d", "key script <stdin> is a directory"},
        // Reading a process's memory at offset 0 fails with EIO.
        ScriptCase{"ReadError", nullptr, "/proc/self/mem", "",
                   "key script /proc/self/mem, line 1: cannot be read (Input/output error)"},
        ScriptCase{"EndlessComments", nullptr, "-", "yes '# more' | exec \"$@\"",
                   "key script <stdin>, line 2396746: the script goes on past 16777216 bytes"},
        ScriptCase{"Missing", nullptr, "nothing.keys", "",
                   "cannot read key script nothing.keys: No such file or directory"}),
    [](const ::testing::TestParamInfo<ScriptCase>& p) { return p.param.name; });

// At the bounds themselves a script is fine.
TEST(KeyScriptBound, ScriptsAtTheBoundsRun) {
  const std::string dir = MakeTempDir("script-at-bounds");
  // 65536 bytes: the line with its quotes and time.
  const std::string line = "1 type \"" + std::string(65536 - 9, 'a') + "\"";
  ASSERT_EQ(65536u, line.size());
  WriteFile(dir + "/k", line + "\n" + Repeat("+0 tap A\n", (1000000 - 2 * (65536 - 9)) / 2));
  const RunResult run = RunIn(dir, READER_BINARY, {"--headless", "--keys", "k", "--max-frames", "3"});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ("", run.err);
}

// ---- Outputs: checked before the run (status 2), a write error during
// the run ends it (status 74), never a silent 0.

struct OutputCase {
  const char* name;
  std::vector<std::string> options;
  std::string shell;    // runs the reader as "$@"; empty: as it is
  int status;
  std::string message;  // the one line on stderr
  // What the run must have left in its directory; empty: nothing checked.
  std::function<void(const std::string& dir)> left = nullptr;
  bool messageStart = false;  // the line only starts with `message` (it ends in a path of this machine)
  bool privateMount = false;  // the shell mounts a tmpfs of its own (unshare -rm)
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class HarnessOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(HarnessOutput, FailsInOneLineWithItsStatus) {
  const OutputCase& c = GetParam();
  if (c.privateMount && !PrivateMountsWork()) GTEST_SKIP() << "unshare -rm cannot mount here: no private tmpfs";
  const std::string dir = MakeTempDir(std::string("output-") + c.name);
  WriteFile(dir + "/plain.txt", "a file, not a directory\n");
  // Scrolls a while, then leaves: the run itself would end with 0.
  WriteFile(dir + "/k", "70 down Down\n+100 up Down\n+10 tap Escape\n");
  std::vector<std::string> args = {"--keys", "k"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const RunResult run =
      RunThroughShell(dir, c.shell.empty() ? "exec \"$@\"" : c.shell, READER_BINARY, args);
  EXPECT_EQ(c.status, run.status) << run.err;
  if (c.messageStart) {
    EXPECT_EQ(0u, run.err.rfind(c.message, 0)) << run.err;
    EXPECT_EQ(1, Lines(run.err)) << run.err;
  } else {
    EXPECT_EQ(c.message, run.err);
  }
  if (c.status == 2) {
    EXPECT_EQ("", run.out);  // nothing ran
  }
  if (c.left) c.left(dir);
}

// Under a file size limit of `blocks` (512 bytes each) a file keeps every
// byte up to it.
std::function<void(const std::string&)> KeptUpTo(const std::string& name, uintmax_t bytes) {
  return [name, bytes](const std::string& dir) { EXPECT_EQ(bytes, fs::file_size(dir + "/" + name)) << name; };
}

// Files the shell wrote "kept" into before the run, found as they were, and
// names the run must not have created.
std::function<void(const std::string&)> Untouched(std::vector<std::string> kept, std::vector<std::string> absent = {}) {
  return [kept, absent](const std::string& dir) {
    for (const std::string& name : kept) EXPECT_EQ("kept", ReadFile(dir + "/" + name)) << name;
    for (const std::string& name : absent) EXPECT_FALSE(fs::exists(dir + "/" + name)) << name;
  };
}

// The dump is written after another output failed, with the status.
void DumpSays74(const std::string& dir) {
  const Dump dump = ReadDump(dir + "/d.json");
  EXPECT_EQ(74, dump.exitStatus);
  EXPECT_GT(dump.frames, 0);
}

// A pipe whose reader quits: the shell holds the read end until "$@" has
// written its first bytes into `pipe`, then closes it. A run writing more
// than a pipe holds (64 KiB) cannot be done by then.
const char kPipeReaderQuits[] =
    "mkfifo pipe && exec 3<>pipe && { \"$@\" 3<&- & } && pid=$! && head -c 1 <&3 >/dev/null && exec 3<&- && "
    "wait $pid";

const char kFull[] = "No space left on device";

INSTANTIATE_TEST_SUITE_P(
    BeforeTheRun, HarnessOutput,
    ::testing::Values(
        OutputCase{"TraceInAMissingDirectory", {"--trace", "missing/t.txt"}, "", 2,
                   "reader: option --trace: cannot write missing/t.txt: No such file or directory\n"},
        OutputCase{"TraceIsADirectory", {"--trace", "."}, "", 2, "reader: option --trace: cannot write .: Is a directory\n"},
        OutputCase{"DumpInAMissingDirectory", {"--dump", "missing/d.json"}, "", 2,
                   "reader: option --dump: cannot write missing/d.json: No such file or directory\n"},
        OutputCase{"DumpUnderAFile", {"--dump", "plain.txt/d.json"}, "", 2,
                   "reader: option --dump: cannot write plain.txt/d.json: Not a directory\n"},
        OutputCase{"ShotDirMissing", {"--shot", "5", "--shot-dir", "missing"}, "", 2,
                   "reader: option --shot-dir: missing: No such file or directory\n"},
        OutputCase{"ShotDirIsAFile", {"--shot", "5", "--shot-dir", "plain.txt"}, "", 2,
                   "reader: option --shot-dir: plain.txt: not a directory\n"},
        OutputCase{"AudioInAMissingDirectory", {"--audio-out", "missing/a.wav"}, "", 2,
                   "reader: option --audio-out: cannot write missing/a.wav: No such file or directory\n"},
        // Opening a pipe nobody reads would wait for a reader forever.
        OutputCase{"TraceIntoAPipeNobodyReads", {"--trace", "pipe"}, "mkfifo pipe && exec \"$@\"", 2,
                   "reader: option --trace: cannot write pipe: a named pipe that nobody reads\n"},
        OutputCase{"AudioIntoAPipeNobodyReads", {"--audio-out", "pipe"}, "mkfifo pipe && exec \"$@\"", 2,
                   "reader: option --audio-out: cannot write pipe: a named pipe that nobody reads\n"},
        OutputCase{"AudioOutInAWindow", {"--audio-out", "a.wav"}, "b=\"$1\"; shift 2; exec \"$b\" \"$@\"", 2,
                   "reader: option --audio-out renders the music in virtual time: it needs --headless\n"},
        // A refused command line changes nothing on disk: the outputs
        // before the bad one are neither emptied nor created.
        OutputCase{"LaterOutputRefusedKeepsTheTrace", {"--trace", "keep.txt", "--dump", "missing/d.json"},
                   "printf kept > keep.txt && exec \"$@\"", 2,
                   "reader: option --dump: cannot write missing/d.json: No such file or directory\n",
                   [](const std::string& dir) { EXPECT_EQ("kept", ReadFile(dir + "/keep.txt")); }},
        OutputCase{"LaterOutputRefusedKeepsTheVideo", {"--video-out", "keep.mkv", "--audio-out", "missing/a.wav"},
                   "printf kept > keep.mkv && exec \"$@\"", 2,
                   "reader: option --audio-out: cannot write missing/a.wav: No such file or directory\n",
                   [](const std::string& dir) { EXPECT_EQ("kept", ReadFile(dir + "/keep.mkv")); }},
        OutputCase{"VideoOfUnknownKindKeepsTheTrace", {"--trace", "keep.txt", "--video-out", "run.avi"},
                   "printf kept > keep.txt && exec \"$@\"", 2,
                   "reader: option --video-out: unknown extension of \"run.avi\" (use .mkv, .webm or .mp4)\n",
                   [](const std::string& dir) { EXPECT_EQ("kept", ReadFile(dir + "/keep.txt")); }},
        OutputCase{"Mp4IntoAPipeKeepsTheTrace", {"--trace", "keep.txt", "--video-out", "pipe.mp4"},
                   "printf kept > keep.txt && mkfifo pipe.mp4 && exec \"$@\"", 2,
                   "reader: option --video-out: pipe.mp4 is a named pipe, and an .mp4 file must be seekable (.mkv "
                   "can stream)\n",
                   [](const std::string& dir) { EXPECT_EQ("kept", ReadFile(dir + "/keep.txt")); }},
        // Refused only when opened, after the outputs before them were:
        // those are still left as they were.
        OutputCase{"DumpIntoAPipeNobodyReadsKeepsTheTrace", {"--trace", "keep.txt", "--dump", "pipe"},
                   "printf kept > keep.txt && mkfifo pipe && exec \"$@\"", 2,
                   "reader: option --dump: cannot write pipe: a named pipe that nobody reads\n", Untouched({"keep.txt"})},
        OutputCase{"AudioIntoAPipeNobodyReadsKeepsTheOutputs",
                   {"--trace", "keep.txt", "--dump", "new.json", "--audio-out", "pipe"},
                   "printf kept > keep.txt && mkfifo pipe && exec \"$@\"", 2,
                   "reader: option --audio-out: cannot write pipe: a named pipe that nobody reads\n",
                   Untouched({"keep.txt"}, {"new.json"})},
        OutputCase{"VideoIntoAPipeNobodyReadsKeepsTheOutputs",
                   {"--trace", "keep.txt", "--audio-out", "keep.wav", "--video-out", "pipe.mkv"},
                   "printf kept > keep.txt && printf kept > keep.wav && mkfifo pipe.mkv && exec \"$@\"", 2,
                   "reader: option --video-out: cannot write pipe.mkv: a named pipe that nobody reads\n",
                   Untouched({"keep.txt", "keep.wav"})},
        // A trace named through a link to a missing file makes the file
        // the link leads to, and takes it back.
        OutputCase{"TraceThroughALinkToAMissingFileLeavesNothing", {"--trace", "link.txt", "--dump", "pipe"},
                   "mkdir out && ln -s out/t.txt link.txt && mkfifo pipe && exec \"$@\"", 2,
                   "reader: option --dump: cannot write pipe: a named pipe that nobody reads\n",
                   [](const std::string& dir) {
                     EXPECT_TRUE(fs::is_symlink(dir + "/link.txt"));
                     EXPECT_TRUE(fs::is_empty(dir + "/out"));
                   }},
        // A copy of the program away from its video encoder module.
        OutputCase{"VideoEncoderMissingKeepsTheOutputs",
                   {"--trace", "keep.txt", "--dump", "keep.json", "--video-out", "v.mkv"},
                   "printf kept > keep.txt && printf kept > keep.json && cp \"$1\" reader && shift && "
                   "exec ./reader \"$@\"",
                   2, "reader: option --video-out: cannot load the video encoder: ",
                   Untouched({"keep.txt", "keep.json"}, {"v.mkv"}), true},
        // FFmpeg cannot create the video: the tmpfs under it has no inode
        // left for a new file.
        OutputCase{"VideoThatCannotBeCreatedKeepsTheOutputs",
                   {"--trace", "keep.txt", "--dump", "keep.json", "--video-out", "work/v.mkv"},
                   "printf kept > keep.txt && printf kept > keep.json && mkdir work && "
                   "exec unshare -rm sh -c 'mount -t tmpfs -o nr_inodes=1 tmpfs work && exec \"$@\"' sh \"$@\"",
                   2, "reader: option --video-out: cannot write work/v.mkv: No space left on device\n",
                   Untouched({"keep.txt", "keep.json"}), false, true},
        OutputCase{"LaterOutputRefusedCreatesNothing", {"--trace", "t.txt", "--dump", "d.json", "--audio-out", "."},
                   "", 2, "reader: option --audio-out: cannot write .: Is a directory\n",
                   [](const std::string& dir) {
                     EXPECT_FALSE(fs::exists(dir + "/t.txt"));
                     EXPECT_FALSE(fs::exists(dir + "/d.json"));
                   }},
        OutputCase{"MuteWithAudioOut", {"--mute", "--audio-out", "a.wav"}, "", 2,
                   "reader: options --mute and --audio-out exclude each other: --audio-out records the sound "
                   "card's music\n"}),
    [](const ::testing::TestParamInfo<OutputCase>& p) { return p.param.name; });

INSTANTIATE_TEST_SUITE_P(
    DuringTheRun, HarnessOutput,
    ::testing::Values(
        OutputCase{"TraceOnAFullDisk", {"--trace", "/dev/full"}, "", 74,
                   std::string("reader: cannot write trace /dev/full: ") + kFull + "; the run ends with status 74\n"},
        OutputCase{"DumpOnAFullDisk", {"--dump", "/dev/full"}, "", 74,
                   std::string("reader: cannot write dump /dev/full: ") + kFull + "; the run ends with status 74\n"},
        OutputCase{"AudioOnAFullDisk", {"--audio-out", "/dev/full"}, "", 74,
                   std::string("reader: cannot write --audio-out /dev/full: ") + kFull +
                       "; the run ends with status 74\n"},
        // A file size limit of 512 bytes: the first shot cannot be stored.
        // No signal is ignored by the shell: the program must not die of
        // SIGXFSZ itself.
        OutputCase{"ShotPastAFileSizeLimit", {"--shot", "5,6,7", "--shot-dir", "."}, "ulimit -f 1; exec \"$@\"", 74,
                   "reader: cannot write shot ./reader-000005.png: File too large; the run ends with status 74\n"},
        // What stands under a shot's name is never written through or
        // waited on.
        OutputCase{"ShotIntoANamedPipe", {"--shot", "5"}, "mkfifo reader-000005.png && exec \"$@\"", 74,
                   "reader: cannot write shot reader-000005.png: the name is a named pipe; the run ends with status "
                   "74\n"},
        OutputCase{"ShotOverAPlantedLink", {"--shot", "5"},
                   "mkdir out && ln -s out/x.png reader-000005.png && exec \"$@\"", 74,
                   "reader: cannot write shot reader-000005.png: the name is a symbolic link; the run ends with "
                   "status 74\n",
                   [](const std::string& dir) { EXPECT_TRUE(fs::is_empty(dir + "/out")); }},
        OutputCase{"TracePastAFileSizeLimit", {"--trace", "t.txt"}, "ulimit -f 8; exec \"$@\"", 74,
                   "reader: cannot write trace t.txt: File too large; the run ends with status 74\n",
                   KeptUpTo("t.txt", 4096)},
        OutputCase{"DumpPastAFileSizeLimit", {"--dump", "d.json"}, "ulimit -f 8; exec \"$@\"", 74,
                   "reader: cannot write dump d.json: File too large; the run ends with status 74\n",
                   KeptUpTo("d.json", 4096)},
        OutputCase{"AudioPastAFileSizeLimit", {"--audio-out", "a.wav"}, "ulimit -f 8; exec \"$@\"", 74,
                   "reader: cannot write --audio-out a.wav: File too large; the run ends with status 74\n",
                   KeptUpTo("a.wav", 4096)},
        // A reader that quits: the write fails (no SIGPIPE), and the dump
        // is still written.
        OutputCase{"TraceIntoAPipeWhoseReaderQuits",
                   {"--trace", "pipe", "--dump", "d.json", "--keys", "/dev/null", "--max-frames", "5000"},
                   kPipeReaderQuits, 74, "reader: cannot write trace pipe: Broken pipe; the run ends with status 74\n",
                   DumpSays74},
        OutputCase{"AudioIntoAPipeWhoseReaderQuits", {"--audio-out", "pipe", "--dump", "d.json"}, kPipeReaderQuits,
                   74, "reader: cannot write --audio-out pipe: Broken pipe; the run ends with status 74\n",
                   DumpSays74}),
    [](const ::testing::TestParamInfo<OutputCase>& p) { return p.param.name; });

// A full disk under the trace ends the run there and then, and the dump
// records the status the run ends with.
TEST(HarnessOutput, TraceFailureEndsTheRunAtOnce) {
  const std::string dir = MakeTempDir("output-trace-ends");
  const RunResult run = RunIn(dir, READER_BINARY, {"--headless", "--trace", "/dev/full", "--dump", "d.json"});
  EXPECT_EQ(74, run.status) << run.err;
  const Dump dump = ReadDump(dir + "/d.json");
  EXPECT_EQ(74, dump.exitStatus);
  // The first full buffer of trace lines fails: long before the idle rule.
  EXPECT_GT(dump.frames, 0);
  EXPECT_LT(dump.frames, 200);
}

// ---- Signals: SIGINT, SIGTERM (timeout, systemd, CI runners) and SIGHUP
// end the run as Ctrl+C does: the outputs finished, the status 128 + n.

struct SignalCase {
  const char* name;
  const char* signal;  // for kill -s
  int status;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class HarnessSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(HarnessSignal, FinishesEveryOutput) {
  const SignalCase& c = GetParam();
  const std::string dir = MakeTempDir(std::string("signal-") + c.name);
  // The signal comes once the trace has its first lines on disk.
  const RunResult run = RunThroughShell(
      dir,
      "\"$@\" & pid=$!; while [ ! -s t.txt ]; do sleep 0.01; done; kill -s " + std::string(c.signal) +
          " $pid; wait $pid",
      READER_BINARY, {"--max-frames", "100000000", "--trace", "t.txt", "--dump", "d.json", "--audio-out", "a.wav"});
  EXPECT_EQ(c.status, run.status) << run.err;
  EXPECT_EQ("", run.err);
  // Written at the end: a killed run leaves no dump.
  const Dump dump = ReadDump(dir + "/d.json");
  EXPECT_EQ(c.status, dump.exitStatus);
  // The trace's last line is whole and is the dump's frame.
  const std::string trace = ReadFile(dir + "/t.txt");
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ('\n', trace.back());
  const std::vector<TraceLine> lines = ReadTrace(dir + "/t.txt");
  EXPECT_EQ(static_cast<size_t>(dump.frames), lines.size());
  EXPECT_EQ(dump.frames, Field(lines.back(), "frame"));
  // The WAV's header holds the length of its data.
  const std::string wav = ReadFile(dir + "/a.wav");
  ASSERT_GT(wav.size(), 44u);
  const auto byte = [&wav](size_t at) { return static_cast<uint32_t>(static_cast<unsigned char>(wav[at])); };
  EXPECT_EQ(wav.size() - 44, byte(40) | byte(41) << 8 | byte(42) << 16 | byte(43) << 24);
}

INSTANTIATE_TEST_SUITE_P(Signals, HarnessSignal,
                         ::testing::Values(SignalCase{"Interrupt", "INT", 130}, SignalCase{"Terminate", "TERM", 143},
                                           SignalCase{"HangUp", "HUP", 129}),
                         [](const ::testing::TestParamInfo<SignalCase>& p) { return p.param.name; });

// ---- Waiting for input that cannot come: status 3.

struct WaitCase {
  const char* name;
  const char* binary;
  std::string keys;     // empty: no --keys
  std::string message;  // the line from its start, after the program's name
  long fromFrame;       // the frames the run shows
  long toFrame;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class HeadlessWaiting : public ::testing::TestWithParam<WaitCase> {};

const char kIdle[] = "no key for 60 s of virtual time after the key script was used up";

TEST_P(HeadlessWaiting, EndsWithStatus3) {
  const WaitCase& c = GetParam();
  const std::string dir = MakeTempDir(std::string("waiting-") + c.name);
  std::vector<std::string> args = {"--headless", "--dump", "d.json"};
  if (!c.keys.empty()) {
    WriteFile(dir + "/k", c.keys);
    args.insert(args.end(), {"--keys", "k"});
  }
  const RunResult run = RunIn(dir, c.binary, args);
  EXPECT_EQ(3, run.status) << run.err;
  EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
  EXPECT_EQ(1, Lines(run.err)) << run.err;
  const Dump dump = ReadDump(dir + "/d.json");
  EXPECT_EQ(3, dump.exitStatus);
  EXPECT_GE(dump.frames, c.fromFrame);
  EXPECT_LE(dump.frames, c.toFrame);
}

// The form's keys: open it, fill the fourteen rows (rows 1 to 8 are
// required), no BBS, then `rest` in the role list.
std::string FormKeys(const std::string& rest) {
  std::string keys = "70 tap A\n+10 type \"Quill\"\n+10 tap Enter\n";
  for (int row = 2; row <= 8; ++row) keys += "+10 type \"x\"\n+10 tap Enter\n";
  for (int row = 9; row <= 14; ++row) keys += "+10 tap Enter\n";
  return keys + "+10 tap N\n" + rest;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, HeadlessWaiting,
    ::testing::Values(
        // The main loop presents every frame: 60 s (4200 frame times) after
        // the last key the run ends.
        WaitCase{"ReaderMainLoopWithoutAScript", READER_BINARY, "", kIdle, 4200, 4201},
        WaitCase{"ReaderMainLoopScriptUsedUp", READER_BINARY, "100 tap Down\n", kIdle, 4301, 4302},
        // A text question reads the keyboard: the run ends at once.
        WaitCase{"ReaderTextQuestion", READER_BINARY, "70 tap A\n80 type \"Qu\"\n",
                 "the key script is used up at frame", 65, 90},
        // A tick list redraws on every pass: the idle rule ends it.
        WaitCase{"ReaderTickList", READER_BINARY, FormKeys("+10 tap Space\n"), kIdle, 4200, 5000},
        WaitCase{"PromoWithoutAScript", PROMO_BINARY, "", kIdle, 4200, 4201}),
    [](const ::testing::TestParamInfo<WaitCase>& p) { return p.param.name; });

// With --max-frames the run ends there instead, with 0.
TEST(HeadlessWaiting, MaxFramesEndsTheRunInstead) {
  const std::string dir = MakeTempDir("waiting-max-frames");
  const RunResult run = RunIn(dir, READER_BINARY, {"--headless", "--max-frames", "5000", "--dump", "d.json"});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ("", run.err);
  EXPECT_EQ(5000, ReadDump(dir + "/d.json").frames);
}

}  // namespace
