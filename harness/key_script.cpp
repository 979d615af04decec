/*
 * Turns a key script into a time-sorted list of make and break events and plays them into the
 * machine's keyboard. LoadKeyScript opens the file or standard input and reads it through
 * ScriptFileBuffer, which caps the total bytes. ParseKeyScript takes bounded lines from
 * ReadScriptLine, skips blanks and comments, and hands each to ParseLine, which carries the
 * previous absolute time forward for relative entries. After a stable sort, ScriptPlayer walks the
 * events with a cursor, and MarkFrame clears the per-scan-code marks that ApplyUntil uses to hold
 * back quick releases.
 */
#include "harness/key_script.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "harness/key_names.h"
#include "machine/machine_state.h"
#include "machine/message_text.h"
#include "machine/posix_io.h"

namespace {

// A frame time: digits with up to three decimals, in ticks.
bool ParseFrameTime(const std::string& text, uint64_t& ticks) {
  uint64_t whole = 0;
  uint64_t fraction = 0;
  int fractionDigits = 0;
  bool seenDigit = false;
  bool inFraction = false;
  for (char c : text) {
    // Only the first dot starts the fraction; a second dot falls to the last branch and fails.
    if (c == '.' && !inFraction) {
      inFraction = true;
    } else if (c >= '0' && c <= '9') {
      seenDigit = true;
      if (inFraction) {
        if (++fractionDigits > 3) return false;
        fraction = fraction * 10 + static_cast<uint64_t>(c - '0');
      } else {
        whole = whole * 10 + static_cast<uint64_t>(c - '0');
        // Bounds the whole part before it is scaled by kTicksPerFrame.
        if (whole > 100000000) return false;
      }
    } else {
      return false;
    }
  }
  while (fractionDigits++ < 3) fraction *= 10;
  // The fraction is padded to three digits, so "2.5" gives whole 2 and fraction 500, and ticks = 2
  // * kTicksPerFrame + 500.
  ticks = whole * kTicksPerFrame + fraction;
  // An empty text or a lone "." has no digit and is refused; "3." is accepted as 3.
  return seenDigit;
}

// The quoted text of a type action, with \" and \\ as escapes.
bool ParseQuoted(const std::string& rest, std::string& text, std::string& problem) {
  size_t i = 0;
  while (i < rest.size() && rest[i] == ' ') ++i;
  if (i >= rest.size() || rest[i] != '"') {
    problem = "type needs a text in double quotes";
    return false;
  }
  for (++i; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
      text += rest[++i];
    } else if (c == '"') {
      // Only spaces, tabs and carriage returns may follow the closing quote, so lines ending in
      // CRLF pass.
      for (++i; i < rest.size(); ++i)
        if (rest[i] != ' ' && rest[i] != '\t' && rest[i] != '\r') {
          problem = "unexpected text after the closing quote";
          return false;
        }
      return true;
    } else if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
      problem = "type takes only the printable characters 32 to 126";
      return false;
    } else {
      text += c;
    }
  }
  problem = "the text of type has no closing quote";
  return false;
}

void AddPress(std::vector<ScriptEvent>& events, uint64_t at, const KeyInfo& key, bool withUp) {
  events.push_back(ScriptEvent{at, true, key.scanCode, key.hasKeystroke, key.character});
  // A tap's release follows one frame after the press, on the same scan code and without a
  // keystroke.
  if (withUp) events.push_back(ScriptEvent{at + kTicksPerFrame, false, key.scanCode, false, 0});
}

// Whether `count` more events stay within the bound.
bool RoomFor(const std::vector<ScriptEvent>& events, size_t count, std::string& problem) {
  if (events.size() + count <= kMaxScriptEvents) return true;
  problem = "more than " + std::to_string(kMaxScriptEvents) + " key events (a tap or a typed character is two)";
  return false;
}

bool ParseLine(const std::string& line, uint64_t& previous, std::vector<ScriptEvent>& events,
               std::string& problem) {
  std::istringstream in(line);
  std::string time;
  std::string action;
  in >> time >> action;
  // A leading "+" makes the time relative to the previous line's time, e.g. "10 down A" then "+2
  // up A" puts the release at frame 12.
  bool relative = !time.empty() && time[0] == '+';
  uint64_t ticks = 0;
  if (!ParseFrameTime(relative ? time.substr(1) : time, ticks)) {
    problem = "bad time \"" + Printable(time) + "\" (a frame time like 12, 2.5 or +3)";
    return false;
  }
  uint64_t at = relative ? previous + ticks : ticks;
  // Each line becomes the base of the next relative time, whatever its action.
  previous = at;
  std::string rest;
  std::getline(in, rest);
  if (action == "type") {
    std::string text;
    if (!ParseQuoted(rest, text, problem)) return false;
    // Room for the whole text is checked before any event is added, so a refused line adds
    // nothing.
    if (!RoomFor(events, 2 * text.size(), problem)) return false;
    for (size_t i = 0; i < text.size(); ++i) {
      KeyInfo key{};
      LookUpCharacterKey(static_cast<uint8_t>(text[i]), key);
      // The characters are typed one frame apart, each as a tap, starting at the line's time.
      AddPress(events, at + i * kTicksPerFrame, key, true);
    }
    return true;
  }
  std::istringstream args(rest);
  std::string name;
  std::string extra;
  args >> name >> extra;
  // type was handled above; any other action but these three is reported before the key is looked
  // at.
  if (action != "down" && action != "up" && action != "tap") {
    problem = action.empty() ? "missing action (down, up, tap or type)"
                             : "unknown action \"" + Printable(action) + "\" (down, up, tap or type)";
    return false;
  }
  if (name.empty()) {
    problem = action + " needs a key";
    return false;
  }
  if (!extra.empty()) {
    problem = "unexpected \"" + Printable(extra) + "\" after the key";
    return false;
  }
  KeyInfo key{};
  if (!LookUpKeyName(name, key)) {
    problem = "unknown key \"" + Printable(name) + "\"";
    return false;
  }
  if (!RoomFor(events, action == "tap" ? 2 : 1, problem)) return false;
  if (action == "up") events.push_back(ScriptEvent{at, false, key.scanCode, false, 0});
  else AddPress(events, at, key, action == "tap");
  return true;
}

}  // namespace

namespace {

enum class LineRead { kLine, kEnd, kTooLong, kNul, kReadError };

// One line without its end, at most kMaxScriptLineBytes long: a longer one
// is refused before it is held, so no input makes the reader grow without
// bound.
LineRead ReadScriptLine(std::istream& in, std::string& line, std::string& problem) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  for (;;) {
    int c;
    try {
      // sbumpc may call ScriptFileBuffer::underflow, whose exceptions bring the read or size
      // problem here.
      c = buffer->sbumpc();
    } catch (const std::exception& failure) {
      problem = failure.what();  // a stream reports a failed read so
      return LineRead::kReadError;
    }
    // A last line without a newline still counts; only an empty remainder means the end.
    if (c == std::char_traits<char>::eof()) return line.empty() ? LineRead::kEnd : LineRead::kLine;
    if (c == '\n') return LineRead::kLine;
    if (c == 0) return LineRead::kNul;
    // The check comes before the append, so a line of exactly kMaxScriptLineBytes bytes is
    // accepted and one more byte refuses it.
    if (line.size() >= kMaxScriptLineBytes) return LineRead::kTooLong;
    line += static_cast<char>(c);
  }
}

// A script file read through its descriptor: a failed read, or a script
// that goes on past kMaxScriptBytes (a device, an endless pipe), ends the
// reading with an exception that names the problem.
class ScriptFileBuffer final : public std::streambuf {
 public:
  explicit ScriptFileBuffer(int fd) : fd_(fd) {}

 protected:
  int_type underflow() override {
    // Past the byte bound the next refill throws instead of reporting the end, so an overlong
    // script is an error rather than a cut-off script.
    if (total_ >= kMaxScriptBytes)
      throw std::runtime_error("the script goes on past " + std::to_string(kMaxScriptBytes) + " bytes");
    ssize_t count;
    do {
      // At most the buffer: Windows' read() counts in unsigned int.
      count = read(fd_, bytes_, static_cast<unsigned>(std::min(sizeof bytes_, kMaxScriptBytes - total_)));
    } while (count < 0 && errno == EINTR);
    if (count < 0) throw std::runtime_error(std::string("cannot be read (") + std::strerror(errno) + ")");
    if (count == 0) return traits_type::eof();
    total_ += static_cast<size_t>(count);
    // The get area spans just the bytes read, and the first byte is returned without being
    // consumed, as underflow requires.
    setg(bytes_, bytes_, bytes_ + count);
    return traits_type::to_int_type(bytes_[0]);
  }

 private:
  int fd_;
  size_t total_ = 0;
  char bytes_[4096];
};

}  // namespace

bool ParseKeyScript(std::istream& in, const std::string& name, std::vector<ScriptEvent>& events,
                    std::string& error) {
  std::string line;
  std::string readProblem;
  uint64_t previous = 0;
  bool more = true;
  // number counts every line read, blanks and comments included, so an error names the line as an
  // editor shows it.
  for (int number = 1; more; ++number) {
    std::string problem;
    switch (ReadScriptLine(in, line, readProblem)) {
      case LineRead::kEnd:
        more = false;
        continue;
      case LineRead::kTooLong:
        problem = "longer than " + std::to_string(kMaxScriptLineBytes) + " bytes";
        break;
      case LineRead::kNul:
        problem = "holds a NUL byte (a key script is text)";
        break;
      case LineRead::kReadError:
        problem = readProblem;
        break;
      case LineRead::kLine: {
        size_t start = line.find_first_not_of(" \t\r");
        // Lines that are blank or whose first non-blank character is # add nothing.
        if (start == std::string::npos || line[start] == '#') continue;
        ParseLine(line.substr(start), previous, events, problem);
        break;
      }
    }
    if (!problem.empty()) {
      error = "key script " + Printable(name) + ", line " + std::to_string(number) + ": " + problem;
      // On any error the partial events are dropped and their memory released.
      events.clear();
      events.shrink_to_fit();
      return false;
    }
  }
  // Events apply in time order; at the same time, in script order.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.ticks < b.ticks; });
  return true;
}

bool LoadKeyScript(const std::string& path, std::vector<ScriptEvent>& events, std::string& error) {
  // For "-" the inherited standard input descriptor is read and is not closed afterwards.
  const bool standardInput = path == "-";
  const std::string name = standardInput ? "<stdin>" : path;
  int fd = STDIN_FILENO;
  if (!standardInput) {
    do {
      fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      error = "cannot read key script " + Printable(path) + ": " + std::strerror(errno);
      return false;
    }
  }
  struct stat info{};
  bool ok = false;
  // fstat also covers standard input; if fstat fails, the reading goes ahead and reports its own
  // problem.
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    error = "key script " + Printable(name) + " is a directory";
  } else {
    ScriptFileBuffer buffer(fd);
    std::istream in(&buffer);
    ok = ParseKeyScript(in, name, events, error);
  }
  if (!standardInput) close(fd);
  return ok;
}

// Restarts playback at the first event; the marks in madeSinceMark_ are left as they are.
void ScriptPlayer::Load(std::vector<ScriptEvent> events) {
  events_ = std::move(events);
  next_ = 0;
}

int ScriptPlayer::ApplyUntil(uint64_t now, bool holdQuickReleases) {
  int applied = 0;
  // next_ persists across calls, so each event is applied once, and events later than now wait.
  for (; next_ < events_.size() && events_[next_].ticks <= now; ++next_, ++applied) {
    const ScriptEvent& e = events_[next_];
    if (e.down) {
      KeyMake(e.scanCode, e.hasKeystroke, e.character);
      madeSinceMark_[e.scanCode] = true;
    } else if (holdQuickReleases && madeSinceMark_[e.scanCode]) {
      break;
    } else {
      KeyBreak(e.scanCode);
    }
  }
  return applied;
}

void ScriptPlayer::MarkFrame() {
  // Clearing every mark lets the held releases through on the next ApplyUntil.
  for (bool& made : madeSinceMark_) made = false;
}
