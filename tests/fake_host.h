// A host for unit tests: counts presents, polls and waits, and plays what
// a test queues: keystrokes handed out one at a time when the program
// waits for one, and bytes at the port, one per poll.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>

#include "machine/host.h"
#include "machine/machine_state.h"

class FakeHost final : public Host {
 public:
  struct QueuedKey {
    uint8_t character;
    uint8_t scanCode;
  };

  FakeHost() {
    ResetMachine();
    ActiveHost = this;
  }
  ~FakeHost() override { ActiveHost = nullptr; }

  // A keystroke that arrives when the program next waits for one; its key
  // goes down at the port (scan code 0 keeps the port as it is).
  void QueueKey(uint8_t character, uint8_t scanCode = 0) { keys.push_back({character, scanCode}); }
  void QueueText(const char* text) {
    while (*text) QueueKey(static_cast<uint8_t>(*text++));
  }
  // What the port shows on the next polls, one byte per poll; after the
  // last one the port keeps showing it.
  void QueuePort(uint8_t scanCode) { port.push_back(scanCode); }

  void OnPresent() override { ++presents; }
  void OnDisplayChange() override { ++displayChanges; }
  void OnPoll() override {
    ++polls;
    if (!port.empty()) {
      Machine.port = port.front();
      port.pop_front();
    }
    if (onPoll) onPoll(polls);
  }
  // With nothing queued Enter is pressed, unless the test wants to know
  // that the program waited for a key it did not give.
  void WaitForKeystroke() override {
    if (keys.empty()) {
      if (failWhenNoKey) throw std::runtime_error("the program waits for a key that the test did not give");
      KeyMake(0x1C, true, 13);
      return;
    }
    const QueuedKey key = keys.front();
    keys.pop_front();
    if (key.scanCode != 0) Machine.port = key.scanCode;
    Machine.typeAhead[0] = {key.character};
    Machine.typeAheadCount = 1;
  }
  void Wait(uint16_t ms) override { waited += ms; }
  void Finish(int) override {}

  bool failWhenNoKey = false;
  std::deque<QueuedKey> keys;
  std::deque<uint8_t> port;
  // Called on every poll after the queued port byte, with the poll's number.
  std::function<void(int)> onPoll;
  int presents = 0;
  int displayChanges = 0;
  int polls = 0;
  long waited = 0;
};
