/*
 * Builds a key script for the soak runs from a seed: splitmix64 numbers choose the actions, and
 * each action appends lines stamped with the script's clock. The clock counts 1000 ticks per frame
 * time and moves only through Wait, WaitFrames, Gap and Type. Tap, Hold, Burst and Flick stamp
 * events relative to it without moving it. heldUntil_ keeps the latest release written, so callers
 * can wait until every key is up before the next phase.
 */
#include "tests/soak_script.h"

#include <algorithm>
#include <cstdio>

// Each call adds the same odd constant to the state before mixing, so a given seed always yields
// the same sequence.
uint64_t SoakScript::Next() {
  // splitmix64
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// n must be positive, so Pick needs a non-empty vector.
int SoakScript::Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

// Gap(12) waits 0 to 12 whole frames, and three times in ten adds 0 to 999 ticks, which leaves the
// clock off a frame boundary.
void SoakScript::Gap(int frames) {
  WaitFrames(Below(frames + 1));
  if (Chance(30)) Wait(static_cast<uint64_t>(Below(1000)));
}

void SoakScript::Line(uint64_t at, const std::string& event) {
  // Stamps print as frame times with three decimals: tick 12345 gives "12.345 ". Lines go in call
  // order, so a Hold's later up line can come before events written after it with earlier times.
  char time[32];
  std::snprintf(time, sizeof time, "%llu.%03llu ", static_cast<unsigned long long>(at / 1000),
                static_cast<unsigned long long>(at % 1000));
  text_ += time + event + "\n";
  ++events_;
}

void SoakScript::Tap(const std::string& key) {
  Line(now_, "tap " + key);
  // Tap writes one line and leaves the clock where it is; the key counts as held for one frame
  // time.
  heldUntil_ = std::max(heldUntil_, now_ + 1000);
}

void SoakScript::Hold(const std::string& key, int frames) {
  // Two frames at tick 5000 with a fraction of 250 put the up line at 7250.
  const uint64_t up = now_ + static_cast<uint64_t>(frames) * 1000 + static_cast<uint64_t>(Below(1000));
  Line(now_, "down " + key);
  Line(up, "up " + key);
  heldUntil_ = std::max(heldUntil_, up);
}

void SoakScript::Burst(const std::vector<std::string>& keys) {
  // 2n + 1 slots of a frame time: each key down in one, up in the next.
  const uint64_t slot = 1000 / (2 * keys.size() + 1);
  for (size_t i = 0; i < keys.size(); ++i) {
    Line(now_ + (2 * i + 1) * slot, "down " + keys[i]);
    Line(now_ + (2 * i + 2) * slot, "up " + keys[i]);
  }
  heldUntil_ = std::max(heldUntil_, now_ + 1000);
}

void SoakScript::Flick(const std::string& key) {
  Line(now_, "down " + key);
  // Both lines fall on one tick, so heldUntil_ is not moved.
  Line(now_, "up " + key);
}

void SoakScript::Type(const std::string& text) {
  std::string quoted;
  for (char c : text) {
    // Quotes and backslashes get a backslash, so the text stays inside the quoted argument.
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  Line(now_, "type \"" + quoted + "\"");
  now_ += 1000 * text.size();  // one character a frame time
  heldUntil_ = std::max(heldUntil_, now_);
}

std::string SoakScript::RandomText(int maxLength, const std::string& leaveOut) {
  std::string text;
  // The length runs from 1 to maxLength in printable ASCII, drawing again for each character found
  // in leaveOut.
  const int length = 1 + Below(maxLength);
  while (static_cast<int>(text.size()) < length) {
    const char c = static_cast<char>(32 + Below(95));
    if (leaveOut.find(c) == std::string::npos) text += c;
  }
  return text;
}

const std::vector<std::string>& KeyVocabulary() {
  // Built once on first use; the order set here is the order that KeysWithout keeps.
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> all = {"Escape", "Enter", "Space", "Backspace", "Tab", "Up", "Down",
                                    "Left", "Right", "PageUp", "PageDown", "Home", "End", "Insert",
                                    "Delete"};
    for (int f = 1; f <= 10; ++f) all.push_back("F" + std::to_string(f));
    for (char c = 'A'; c <= 'Z'; ++c) all.emplace_back(1, c);
    // Digits and punctuation, plain and shifted: every other printable key.
    for (char c : std::string("0123456789-=[];'`\\,./!@#$%^&*()_+{}:\"~|<>?")) all.emplace_back(1, c);
    return all;
  }();
  return keys;
}

std::vector<std::string> KeysWithout(const std::vector<std::string>& leaveOut) {
  std::vector<std::string> keys;
  for (const std::string& key : KeyVocabulary())
    if (std::find(leaveOut.begin(), leaveOut.end(), key) == leaveOut.end()) keys.push_back(key);
  return keys;
}
