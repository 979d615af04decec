// A host for unit tests: counts presents and lets a test decide what the
// port shows on each poll.
#pragma once

#include <functional>

#include "machine/host.h"
#include "machine/machine_state.h"

class FakeHost final : public Host {
 public:
  FakeHost() {
    ResetMachine();
    ActiveHost = this;
  }
  ~FakeHost() override { ActiveHost = nullptr; }

  void OnPresent() override { ++presents; }
  void OnDisplayChange() override { ++displayChanges; }
  void OnPoll() override {
    ++polls;
    if (onPoll) onPoll(polls);
  }
  void WaitForKeystroke() override { KeyMake(0x1C, true, 13); }
  void Wait(uint16_t ms) override { waited += ms; }
  void Finish(int) override {}

  int presents = 0;
  int displayChanges = 0;
  int polls = 0;
  long waited = 0;
  std::function<void(int)> onPoll;
};
