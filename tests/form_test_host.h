// A host for the form's unit tests: hands out scripted keystrokes one at a
// time when the program waits for one, and scripted bytes at the port.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>

#include "machine/host.h"
#include "machine/machine_state.h"

class FormTestHost final : public Host {
 public:
  struct QueuedKey {
    uint8_t character;
    uint8_t scanCode;
  };

  FormTestHost() {
    ResetMachine();
    ActiveHost = this;
  }
  ~FormTestHost() override { ActiveHost = nullptr; }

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
  void OnDisplayChange() override {}
  void OnPoll() override {
    ++polls;
    if (!port.empty()) {
      Machine.port = port.front();
      port.pop_front();
    }
  }
  void WaitForKeystroke() override {
    if (keys.empty()) throw std::runtime_error("the program waits for a key that the test did not give");
    const QueuedKey key = keys.front();
    keys.pop_front();
    if (key.scanCode != 0) Machine.port = key.scanCode;
    Machine.typeAhead[0] = {key.character};
    Machine.typeAheadCount = 1;
  }
  void Wait(uint16_t ms) override { waited += ms; }
  void Finish(int) override {}

  std::deque<QueuedKey> keys;
  std::deque<uint8_t> port;
  int presents = 0;
  int polls = 0;
  long waited = 0;
};
