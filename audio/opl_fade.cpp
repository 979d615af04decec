#include "audio/opl_fade.h"

#include <cstring>

namespace {

constexpr int kLowestLevel = 63;
constexpr int kLevelMask = 0x3F;
constexpr int kRhythmMode = 0x20;
// The operator slots of channels 0 to 8: the modulator; the carrier is
// three slots on.
constexpr int kModulatorSlot[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
constexpr int kCarrierOffset = 3;
// Slot to channel and role; -1 for the six unused slot numbers.
constexpr int kSlotChannel[0x16] = {0, 1, 2, 0, 1, 2, -1, -1, 3, 4, 5, 3, 4, 5,
                                    -1, -1, 6, 7, 8, 6, 7, 8};

bool IsCarrier(int slot) { return (slot & 7) >= kCarrierOffset; }

}  // namespace

void FadingOpl::Attach(Copl* chip) {
  chip_ = chip;
  currType = TYPE_OPL2;
  init();
}

// A carrier is always heard. A modulator is heard when its voice is
// additive, and in rhythm mode channels 7 and 8 sound both operators on
// their own (hi-hat and snare, tom and cymbal).
bool FadingOpl::Heard(int slot) const {
  int channel = kSlotChannel[slot];
  if (channel < 0) return false;
  if (IsCarrier(slot)) return true;
  if ((rhythm_ & kRhythmMode) != 0 && channel >= 7) return true;
  return (connection_[channel] & 1) != 0;
}

void FadingOpl::WriteLevel(int slot) {
  int value = level_[slot];
  if (fadeSteps_ > 0 && Heard(slot)) {
    int level = (value & kLevelMask) + fadeSteps_;
    if (level > kLowestLevel) level = kLowestLevel;
    value = (value & ~kLevelMask) | level;  // the key-scale bits stay
  }
  chip_->write(0x40 + slot, value);
}

void FadingOpl::WriteChannelLevels(int channel) {
  WriteLevel(kModulatorSlot[channel]);
  WriteLevel(kModulatorSlot[channel] + kCarrierOffset);
}

void FadingOpl::write(int reg, int val) {
  // Only the first chip's OPL2 registers take part in the fade.
  if (currChip != 0) {
    chip_->write(reg, val);
    return;
  }
  if (reg >= 0x40 && reg < 0x56 && kSlotChannel[reg - 0x40] >= 0) {
    level_[reg - 0x40] = static_cast<unsigned char>(val);
    WriteLevel(reg - 0x40);
    return;
  }
  chip_->write(reg, val);
  if (reg >= 0xC0 && reg < 0xC9) {
    // A voice turned additive or back changes which operators are heard.
    connection_[reg - 0xC0] = static_cast<unsigned char>(val);
    if (fadeSteps_ > 0) WriteChannelLevels(reg - 0xC0);
  } else if (reg == 0xBD) {
    bool modeChanged = ((rhythm_ ^ val) & kRhythmMode) != 0;
    rhythm_ = static_cast<unsigned char>(val);
    if (modeChanged && fadeSteps_ > 0) {
      for (int channel = 6; channel < 9; ++channel) WriteChannelLevels(channel);
    }
  }
}

void FadingOpl::setchip(int n) {
  Copl::setchip(n);
  chip_->setchip(n);
}

int FadingOpl::getchip() { return currChip; }

// The chip starts over with every register cleared, and so do the shadows;
// the fade itself is the player's to reset.
void FadingOpl::init() {
  chip_->init();
  currChip = 0;
  std::memset(level_, 0, sizeof level_);
  std::memset(connection_, 0, sizeof connection_);
  rhythm_ = 0;
}

void FadingOpl::update(short* buf, int samples) { chip_->update(buf, samples); }

void FadingOpl::SetFadeSteps(int steps) {
  if (steps > kLowestLevel) steps = kLowestLevel;
  if (steps == fadeSteps_) return;
  fadeSteps_ = steps;
  for (int channel = 0; channel < 9; ++channel) WriteChannelLevels(channel);
}
