// libFuzzer target: the key-script reader takes any bytes. It either gives
// events the keyboard can take, in time order, or one line that names the
// script and the line; then the player applies the events to the keyboard.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "harness/key_script.h"
#include "machine/machine_state.h"
#include "tests/fuzz_checks.h"

namespace {

bool SameEvents(const std::vector<ScriptEvent>& a, const std::vector<ScriptEvent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].ticks != b[i].ticks || a[i].down != b[i].down || a[i].scanCode != b[i].scanCode ||
        a[i].hasKeystroke != b[i].hasKeystroke || a[i].character != b[i].character)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptEvent> events;
  std::string error;
  std::istringstream in(text);
  const bool ok = ParseKeyScript(in, "fuzz.keys", events, error);

  // The same bytes always read the same way.
  std::vector<ScriptEvent> again;
  std::string againError;
  std::istringstream inAgain(text);
  Require(ParseKeyScript(inAgain, "fuzz.keys", again, againError) == ok);
  Require(error == againError && SameEvents(events, again));

  // The bounds hold: no NUL byte and no line past the bound is taken.
  size_t longest = 0;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  if (text.find('\0') != std::string::npos || longest > kMaxScriptLineBytes) Require(!ok);

  if (!ok) {
    Require(error.rfind("key script fuzz.keys, line ", 0) == 0);
    Require(OneClearLine(error));
    return 0;
  }
  Require(error.empty());
  // A line gives at most two events per byte (a tap, or a typed character).
  Require(events.size() <= 2 * size);
  Require(events.size() <= kMaxScriptEvents);
  uint64_t previous = 0;
  for (const ScriptEvent& e : events) {
    Require(e.ticks >= previous);
    previous = e.ticks;
    Require(e.scanCode != 0 && e.scanCode < 0x80);  // a make code; the break is scanCode | 0x80
    Require(e.down || !e.hasKeystroke);
    Require(!e.hasKeystroke || e.character <= 126);
  }

  // Played to the end, the keyboard stays within its hardware.
  ResetMachine();
  ScriptPlayer player;
  player.Load(events);
  size_t applied = 0;
  for (const ScriptEvent& e : events) {
    applied += static_cast<size_t>(player.ApplyUntil(e.ticks));
    Require(Machine.port != 0);
    Require(Machine.typeAheadCount >= 0 && Machine.typeAheadCount <= kTypeAheadSize);
  }
  Require(applied == events.size() && player.Exhausted());
  return 0;
}
