// The fade as the chip does it: a layer between the player and the emulated
// chip that lowers every heard operator by one total-level step (0.75 dB)
// per fade step, on top of the level the song sets. The song's own writes
// pass through, shifted by the current fade, so the player never knows.
#pragma once

#include <adplug/opl.h>

class FadingOpl : public Copl {
 public:
  // Fades the writes bound for `chip`, which stays owned by the caller.
  void Attach(Copl* chip);

  void write(int reg, int val) override;
  void setchip(int n) override;
  int getchip() override;
  void init() override;
  void update(short* buf, int samples) override;

  // 0 plays the song's own levels; each step adds one level step to every
  // heard operator, up to the chip's lowest level, 63.
  void SetFadeSteps(int steps);
  int FadeSteps() const { return fadeSteps_; }

 private:
  void WriteLevel(int slot);
  void WriteChannelLevels(int channel);
  bool Heard(int slot) const;

  Copl* chip_ = nullptr;
  int fadeSteps_ = 0;
  // The song's own values of the level registers (0x40 + slot), of the
  // connection registers (0xC0 + channel) and of the rhythm register 0xBD.
  unsigned char level_[0x16] = {};
  unsigned char connection_[9] = {};
  unsigned char rhythm_ = 0;
};
