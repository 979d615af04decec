/*
 * Parses the command line into Options through a table of entries, each with a kind, help text and
 * an apply function. ParseOptions handles -h and positional arguments, then gives the program's
 * own boolean flags their turn. Each remaining --name is looked up in kOptions, takes its value
 * after "=" or from the next argument, and goes through Apply. Checks that need the whole line run
 * last: CheckCombinations, then CheckVideoOptions, which may also fill in the default video size.
 * PrintUsage prints from the same table, so the help lists exactly the options the parser takes.
 */
#include "harness/options.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/message_text.h"
#include "machine/program.h"
#include "capture/video_container.h"

// The options of the running program; RunProgram resets it to defaults and fills it through
// ParseOptions.
Options HostOptions;

namespace {

// Flag takes no value, Text a non-empty string, and Count a whole number parsed by ParseCount.
enum class Kind { Flag, Text, Count };

// What an option does with its value: `text` as given (never empty for a
// Text option), `count` the parsed whole number of a Count option. Returns
// false with one line in `error` for a value it does not take.
using ApplyOption = bool (*)(const char* text, long count, Options& options, std::string& error);

struct OptionInfo {
  const char* name;
  Kind kind;
  // The placeholder shown in the help after the name; null for a flag.
  const char* argument;
  const char* help;
  ApplyOption apply;
};

// The widest picture a video gets (8K); heights have the same limit.
constexpr long kMaxVideoSide = 7680;

// Plain digits only: a sign, a space or an empty text is refused, so no apply function sees a
// negative count.
bool ParseCount(const char* text, long& value) {
  if (*text == '\0') return false;
  for (const char* p = text; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  errno = 0;
  value = std::strtol(text, nullptr, 10);
  // errno catches an overflow of long, and the billion cap keeps every count within int range
  // before InRange narrows it.
  return errno == 0 && value <= 1000000000L;
}

// Splits at the first x: "640x480" gives 640 and 480. "640x" and "x480" fail on their empty side,
// and "640x480x2" fails on the non-digit in its right side.
bool ParseVideoSize(const char* text, int& width, int& height) {
  const char* x = std::strchr(text, 'x');
  if (x == nullptr) return false;
  std::string left(text, static_cast<size_t>(x - text));
  long w = 0;
  long h = 0;
  if (!ParseCount(left.c_str(), w) || !ParseCount(x + 1, h)) return false;
  // Both sides must be from 1 to kMaxVideoSide, so a given size never leaves a width of 0.
  if (w < 1 || h < 1 || w > kMaxVideoSide || h > kMaxVideoSide) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// A whole number from `low` to `high` into `target`.
bool InRange(long count, long low, long high, int& target, const char* name, std::string& error) {
  if (count < low || count > high) {
    error = std::string("option ") + name + " takes " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  // The range check comes first, so narrowing to int keeps the value.
  target = static_cast<int>(count);
  return true;
}

// ParseOptions searches this table by exact name, and PrintUsage prints it in this order. Each
// lambda captures nothing, so it converts to ApplyOption.
constexpr OptionInfo kOptions[] = {
    {"--headless", Kind::Flag, nullptr, "run without a window, audio device or real time",
     [](const char*, long, Options& o, std::string&) { o.headless = true; return true; }},
    {"--keys", Kind::Text, "FILE", "key script to play (- for standard input)",
     [](const char* text, long, Options& o, std::string&) { o.keysPath = text; return true; }},
    {"--max-frames", Kind::Count, "N", "end the run after frame N, as if the window were closed",
     [](const char*, long count, Options& o, std::string&) { o.maxFrames = count; return true; }},
    {"--trace", Kind::Text, "FILE", "write one line of state per presented frame",
     [](const char* text, long, Options& o, std::string&) { o.tracePath = text; return true; }},
    {"--shot", Kind::Text, "LIST", "save the screen after these frames: 12,40-45,all",
     [](const char* text, long, Options& o, std::string&) { o.shotList = text; return true; }},
    {"--shot-dir", Kind::Text, "DIR", "where shots go (default: the current directory)",
     [](const char* text, long, Options& o, std::string&) { o.shotDir = text; return true; }},
    {"--dump", Kind::Text, "FILE", "write the machine state as JSON at exit",
     [](const char* text, long, Options& o, std::string&) { o.dumpPath = text; return true; }},
    {"--audio-out", Kind::Text, "FILE", "render the music to a 16-bit WAV file (headless)",
     [](const char* text, long, Options& o, std::string&) { o.audioOutPath = text; return true; }},
    {"--video-out", Kind::Text, "VIDEO", "record the run with its music: VIDEO.mkv, .webm or .mp4 (headless)",
     [](const char* text, long, Options& o, std::string&) { o.videoOutPath = text; return true; }},
    {"--video-size", Kind::Text, "WxH", "picture size (default .mkv/.webm 320x200, .mp4 1600x1200)",
     [](const char* text, long, Options& o, std::string& error) {
       // On success both sides are stored at once; on failure the earlier size, or 0, stays.
       if (ParseVideoSize(text, o.videoWidth, o.videoHeight)) return true;
       error = "option --video-size takes WxH, each from 1 to " + std::to_string(kMaxVideoSide) +
               ", not \"" + Printable(text) + "\"";
       return false;
     }},
    {"--video-fps", Kind::Count, "N", "frames per second of the video (default 70; 60 for sites)",
     [](const char*, long count, Options& o, std::string& error) {
       // 0 frames per second is refused here, since a video needs a positive rate.
       return InRange(count, 1, 1000, o.videoFps, "--video-fps", error);
     }},
    {"--fps", Kind::Count, "N", "frames per second of the window (default 70, 0 unpaced)",
     [](const char*, long count, Options& o, std::string& error) {
       // Unlike --video-fps, 0 is allowed: it means an unpaced window.
       return InRange(count, 0, 1000, o.fps, "--fps", error);
     }},
    {"--aspect", Kind::Text, "4:3|square", "pixel shape (default 4:3, as on a CRT)",
     [](const char* text, long, Options& o, std::string& error) {
       if (std::strcmp(text, "4:3") == 0 || std::strcmp(text, "square") == 0) {
         // Only the two accepted strings reach here, and of those only "square" starts with 's'.
         o.squareAspect = text[0] == 's';
         return true;
       }
       error = "option --aspect takes 4:3 or square, not \"" + Printable(text) + "\"";
       return false;
     }},
    {"--scale", Kind::Count, "N", "start the window at N times 320x200",
     [](const char*, long count, Options& o, std::string& error) {
       // The window scale is kept from 1 to 16; the default 0 is never set by this option.
       return InRange(count, 1, 16, o.scale, "--scale", error);
     }},
    {"--fullscreen", Kind::Flag, nullptr, "start in fullscreen (Alt+Enter or F11 toggles)",
     [](const char*, long, Options& o, std::string&) { o.fullscreen = true; return true; }},
    {"--no-hold", Kind::Flag, nullptr, "close the window at once when the program ends",
     [](const char*, long, Options& o, std::string&) { o.noHold = true; return true; }},
    {"--mute", Kind::Flag, nullptr, "no sound card: run silently",
     [](const char*, long, Options& o, std::string&) { o.mute = true; return true; }},
    {"--opl", Kind::Text, "nuked|woody|mame", "OPL emulator (default nuked; mame is cheapest)",
     [](const char* text, long, Options& o, std::string& error) {
       static constexpr struct {
         const char* name;
         OplEmulator emulator;
       } kEmulators[] = {{"nuked", OplEmulator::kNuked}, {"woody", OplEmulator::kWoody}, {"mame", OplEmulator::kMame}};
       for (const auto& e : kEmulators) {
         // Names match exactly and case-sensitively, so "Nuked" is refused.
         if (std::strcmp(text, e.name) == 0) {
           o.opl = e.emulator;
           return true;
         }
       }
       error = "option --opl takes nuked, woody or mame, not \"" + Printable(text) + "\"";
       return false;
     }},
    {"--mem-limit", Kind::Count, "BYTES", "heap for the work areas (to try the out-of-memory path)",
     [](const char*, long count, Options& o, std::string&) { o.memLimit = static_cast<size_t>(count); return true; }},
    {"--help", Kind::Flag, nullptr, "show this help (also -h)",
     [](const char*, long, Options& o, std::string&) { o.help = true; return true; }},
    {"--version", Kind::Flag, nullptr, "print the version and exit",
     [](const char*, long, Options& o, std::string&) { o.version = true; return true; }},
};

// What --video-out needs besides its own value, known once the whole
// command line is read; the size the container takes when none is given.
bool CheckVideoOptions(Options& options, std::string& error) {
  // Without --video-out nothing is checked, so --video-size and --video-fps alone are accepted and
  // unused.
  if (options.videoOutPath.empty()) return true;
  if (!options.headless) {
    error = "option --video-out needs --headless";
    return false;
  }
  // The container is chosen from the path's extension alone.
  VideoContainer container = VideoContainerOf(options.videoOutPath);
  if (container == VideoContainer::kUnknown) {
    error = "option --video-out: unknown extension of \"" + Printable(options.videoOutPath) +
            "\" (use " + kVideoExtensions + ")";
    return false;
  }
  // A width of 0 means no --video-size was given, since ParseVideoSize never stores 0.
  if (options.videoWidth == 0) VideoDefaultSize(container, options.videoWidth, options.videoHeight);
  // Only .mp4 has the further limits below; .mkv and .webm take any size that was accepted.
  if (container != VideoContainer::kMp4) return true;
  // The minimum width applies to a default size as well as to a given one.
  if (options.videoWidth < kMp4MinWidth) {
    error = "option --video-size: an .mp4 stores colour at half the size, which blurs a picture under " +
            std::to_string(kMp4MinWidth) + " wide; record " + std::to_string(options.videoWidth) + "x" +
            std::to_string(options.videoHeight) + " as .mkv or .webm";
    return false;
  }
  // E.g. 1601x1200 fails here, while 1600x1200 passes.
  if (options.videoWidth % 2 || options.videoHeight % 2) {
    error = "option --video-size: an .mp4 video needs an even width and height";
    return false;
  }
  // Its index goes before the frames, written when they are done.
  struct stat status{};
  // A path that does not exist yet fails stat and passes; only an existing named pipe is refused.
  if (stat(options.videoOutPath.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
    error = "option --video-out: " + Printable(options.videoOutPath) +
            " is a named pipe, and an .mp4 file must be seekable (.mkv can stream)";
    return false;
  }
  return true;
}

// Count values are parsed here, so the apply functions of other kinds receive a count of 0.
bool Apply(const OptionInfo& option, const char* value, Options& options, std::string& error) {
  long count = 0;
  if (option.kind == Kind::Count && !ParseCount(value, count)) {
    error = std::string("option ") + option.name + " needs a whole number, not \"" + Printable(value) + "\"";
    return false;
  }
  // An empty Text value, as in "--keys=", is refused before its apply function runs.
  if (option.kind == Kind::Text && *value == '\0') {
    error = std::string("option ") + option.name + " needs a value";
    return false;
  }
  return option.apply(value, count, options, error);
}

// Options that make no sense together.
bool CheckCombinations(const Options& options, std::string& error) {
  // Checked whatever the host, so these two together are refused even with --help.
  if (options.mute && !options.audioOutPath.empty()) {
    error = "options --mute and --audio-out exclude each other: --audio-out records the sound card's music";
    return false;
  }
  // The window plays the music on the sound card; only the headless host
  // renders it in virtual time into a file.
  if (!options.headless && !options.audioOutPath.empty() && !options.help) {
    // With --help the missing --headless is not reported, so the help is still shown.
    error = "option --audio-out renders the music in virtual time: it needs --headless";
    return false;
  }
  return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, const ProgramInfo& info, Options& options,
                  std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Only -h is known among single-dash arguments; "-x" is taken as positional or refused.
    if (std::strcmp(arg, "-h") == 0) {
      options.help = true;
      continue;
    }
    // A bare "--" and a lone "-" also count as positional arguments.
    if (std::strncmp(arg, "--", 2) != 0 || arg[2] == '\0') {
      if (!info.acceptsPositional) {
        error = "unexpected argument \"" + Printable(arg) + "\" (see --help)";
        return false;
      }
      options.positional.push_back(argv[i]);
      continue;
    }
    std::string name = arg;
    const char* inlineValue = nullptr;
    // The name ends at the first "="; the value after it may be empty, which Apply refuses for
    // Text and Count.
    if (size_t eq = name.find('='); eq != std::string::npos) {
      inlineValue = arg + eq + 1;
      name.resize(eq);
    }
    bool known = false;
    // The program's flags come before the shared options and take no value. A flag name given with
    // "=value" is not matched here and falls to kOptions, where it is reported as an unknown
    // option unless the table has the name.
    for (const ProgramFlag* flag = info.flags; flag != nullptr && flag->name != nullptr; ++flag) {
      if (name == flag->name && inlineValue == nullptr) {
        *flag->target = true;
        known = true;
      }
    }
    if (known) continue;
    const OptionInfo* option = nullptr;
    for (const OptionInfo& candidate : kOptions)
      if (name == candidate.name) option = &candidate;
    if (option == nullptr) {
      error = "unknown option " + Printable(name) + " (see --help)";
      return false;
    }
    const char* value = "";
    if (option->kind == Kind::Flag) {
      if (inlineValue != nullptr) {
        error = "option " + name + " takes no value";
        return false;
      }
    } else if (inlineValue != nullptr) {
      value = inlineValue;
    } else if (i + 1 < argc) {
      // The next argument is taken even if it starts with "--", so "--keys --headless" reads a key
      // script named --headless.
      value = argv[++i];
    } else {
      error = "option " + name + " needs a value";
      return false;
    }
    // Each option is applied as it comes, so a repeated option keeps its last value.
    if (!Apply(*option, value, options, error)) return false;
  }
  // These run only after every argument is read, so the order of the options on the line does not
  // matter.
  return CheckCombinations(options, error) && CheckVideoOptions(options, error);
}

void PrintUsage(const ProgramInfo& info) {
  // usage and title are optional; without a title the program's name is shown.
  std::printf("Usage: %s [options]%s%s\n\n%s.\n\nOptions:\n", CommandName(), info.usage ? " " : "",
              info.usage ? info.usage : "", info.title ? info.title : info.name);
  // The program's own flags are listed before the shared options.
  for (const ProgramFlag* flag = info.flags; flag != nullptr && flag->name != nullptr; ++flag)
    std::printf("  %-24s %s\n", flag->name, flag->help);
  for (const OptionInfo& option : kOptions) {
    std::string left = option.name;
    // An option that takes a value shows its placeholder, e.g. "--keys FILE", in the left column.
    if (option.argument != nullptr) (left += " ") += option.argument;
    std::printf("  %-24s %s\n", left.c_str(), option.help);
  }
  std::printf(
      "\nExit status: 0 normal end or window closed, 1 no display, 2 bad option, key\n"
      "script or output path, 3 headless run waiting for input that cannot come, 74 a\n"
      "harness output could not be written, 130 Ctrl+C, 203 out of memory at start-up;\n"
      "3, 4, 5, 6, 101, 150 and 160 are DOS-style errors of the application file.\n");
  // A program's helpNote is printed as it is, after the exit statuses.
  if (info.helpNote != nullptr) std::fputs(info.helpNote, stdout);
}

void PrintVersion(const ProgramInfo& info) {
  std::printf("%s (%s) %s\n", CommandName(), info.title ? info.title : info.name,
              VALDORIEL_VERSION);
}
