// Key scripts: timed key events that drive a run.
//
//   <time> <action> [<argument>]
//   time    F (frame time F, F/70 s since start) or +F (after the previous line)
//   action  down KEY | up KEY | tap KEY | type "TEXT"
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "machine/virtual_clock.h"


// Bounds of a script, so that no input makes the reader take memory or
// time without bound: a line at most 64 KiB, at most a million events
// (a tap or a typed character gives two), at most 16 MiB in all.
inline constexpr size_t kMaxScriptLineBytes = 65536;
inline constexpr size_t kMaxScriptEvents = 1000000;
inline constexpr size_t kMaxScriptBytes = 16 * 1024 * 1024;

struct ScriptEvent {
  uint64_t ticks;
  bool down;             // make (true) or break (false)
  uint8_t scanCode;
  bool hasKeystroke;     // only for make events of keys that give one
  uint8_t character;
};

// Parses a whole script. On an error (a bad line, a bound passed, a NUL
// byte, a failed read) returns false with one line that names the script
// and the line.
bool ParseKeyScript(std::istream& in, const std::string& name, std::vector<ScriptEvent>& events,
                    std::string& error);
// Reads the script from a file, or standard input for "-"; a directory or
// a file that cannot be opened is an error too.
bool LoadKeyScript(const std::string& path, std::vector<ScriptEvent>& events, std::string& error);

// Applies a parsed script to the machine's keyboard as the clock passes.
class ScriptPlayer {
 public:
  void Load(std::vector<ScriptEvent> events);
  // Applies every event due at `now`, in order. Returns how many. With
  // `holdQuickReleases`, a key made since the last MarkFrame() stays down:
  // its release and what follows wait for a later call, so that a tap is
  // seen even when a frame takes longer than the tap.
  int ApplyUntil(uint64_t now, bool holdQuickReleases = false);
  void MarkFrame();
  bool Exhausted() const { return next_ >= events_.size(); }
  uint64_t NextTime() const { return events_[next_].ticks; }
  // The time of the last event (0 without events).
  uint64_t LastTime() const { return events_.empty() ? 0 : events_.back().ticks; }

 private:
  std::vector<ScriptEvent> events_;
  size_t next_ = 0;
  bool madeSinceMark_[256] = {};
};
