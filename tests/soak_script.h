// Random key scripts for the soak runs. A fixed seed gives the same script
// on every machine (the generator is our own, not the library's
// distributions, whose results differ between implementations).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SoakScript {
 public:
  explicit SoakScript(uint64_t seed) : state_(seed) {}

  // Random numbers.
  uint64_t Next();
  int Below(int n);
  bool Chance(int percent) { return Below(100) < percent; }
  template <typename T>
  const T& Pick(const std::vector<T>& from) { return from[static_cast<size_t>(Below(static_cast<int>(from.size())))]; }

  // The clock of the script in ticks (1000 a frame time).
  uint64_t Now() const { return now_; }
  void Wait(uint64_t ticks) { now_ += ticks; }
  void WaitFrames(int frames) { now_ += static_cast<uint64_t>(frames) * 1000; }
  // A gap of up to `frames`, sometimes with a fraction of a frame.
  void Gap(int frames);
  // The time when every key held so far has come up.
  uint64_t HeldUntil() const { return heldUntil_; }

  void Tap(const std::string& key);
  void Hold(const std::string& key, int frames);
  // Several keys down and up again, all within one frame time.
  void Burst(const std::vector<std::string>& keys);
  // A keystroke that never shows at the port: down and up at one moment.
  void Flick(const std::string& key);
  // Types the text, one character a frame time; the clock moves past it.
  void Type(const std::string& text);
  std::string RandomText(int maxLength, const std::string& leaveOut);

  const std::string& Text() const { return text_; }
  int Events() const { return events_; }

 private:
  void Line(uint64_t at, const std::string& event);

  uint64_t state_;
  uint64_t now_ = 0;
  uint64_t heldUntil_ = 0;
  int events_ = 0;
  std::string text_;
};

// Every key name a script knows.
const std::vector<std::string>& KeyVocabulary();
// The same without the keys in `leaveOut` (names as in the vocabulary).
std::vector<std::string> KeysWithout(const std::vector<std::string>& leaveOut);
