// The frame step's key rules where a key must be seen by one read only.
#include <gtest/gtest.h>

#include <memory>

#include "draw/text.h"
#include "reader/frame_step.h"
#include "reader/run_reader.h"
#include "tests/reader_fixture.h"

namespace {
struct FrameStepTest : ::testing::Test {
  std::unique_ptr<ReaderFixture> f = std::make_unique<ReaderFixture>();
  FrameStepTest() { BuildGlyphFont(); }
  void Step(uint8_t port) {
    Machine.port = port;
    FrameStep();
  }
};
}  // namespace

TEST_F(FrameStepTest, BlockedKeysDoNothingNotEvenFriction) {
  TopLine = 50;
  ScrollSpeed = 3;
  EndActive = 1;
  const uint8_t blocked[] = {0x50, 0x48, 0x49, 0x47};  // arrows; Page Up and Home behind End
  for (uint8_t key : blocked) {
    ScrollSpeed = 3;
    EndActive = 1;
    Step(key);
    EXPECT_EQ(ScrollSpeed, 8) << int(key);  // the glide set 8; no friction followed
    EXPECT_FALSE(PageUpActive || HomeActive) << int(key);
  }
  ScrollSpeed = 3;
  EndActive = 0;
  Step(0x9C);  // a release code: friction
  EXPECT_EQ(ScrollSpeed, 2);
  Step(0x01);  // Escape: no friction either
  EXPECT_EQ(ScrollSpeed, 2);
}

TEST_F(FrameStepTest, PageKeysRetargetWhileTheirGlideRuns) {
  TopLine = 40;
  Step(0x51);
  EXPECT_EQ(PageDownTarget, 57);
  TopLine = 45;
  Step(0x51);
  EXPECT_EQ(PageDownTarget, 62);
  PageDownActive = 0;
  TopLine = 10;
  Step(0x49);
  EXPECT_EQ(PageUpTarget, static_cast<uint16_t>(10 - 17));
}

// An Escape that the frame step's read sees but that is gone at the main
// loop's own read does not end the reader.
TEST(ReaderMainLoop, EscapeMustStillBeDownAtTheSecondRead) {
  FakeHost host;
  host.onPoll = [](int poll) {
    if (poll == 1) Machine.port = 0x01;  // the first frame step's read
    if (poll == 2) Machine.port = 0x81;  // released before the main loop's read
    if (poll == 5) Machine.port = 0x01;  // the third frame: held across both reads
  };
  EXPECT_EQ(RunReader(), 0);
  EXPECT_EQ(host.polls, 6);
  EXPECT_EQ(host.presents, 64 + 3 + 129);
  EXPECT_EQ(Machine.mode, kTextMode);
  EXPECT_EQ(Machine.typeAheadCount, 0);
}
