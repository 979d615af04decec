// The form's dialogs drawn into a real FrameBuffer with the reader's font,
// driven by scripted keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "draw/buffers.h"
#include "draw/text.h"
#include "form/dialogs.h"
#include "form/form_keys.h"
#include "form/form_state.h"
#include "machine/services.h"
#include "tests/fake_host.h"

namespace {

constexpr uint8_t kColour3 = 243;
constexpr uint8_t kColour7 = 247;
constexpr uint8_t kColour9 = 249;
constexpr uint8_t kColour11 = 251;
constexpr uint8_t kColour15 = 255;

uint8_t Frame[kFrameBytes];
uint8_t Logo[kLogoBytes];

class FormDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    FrameBuffer = Frame;
    LogoBuffer = Logo;
    for (int r = 0; r <= 200; ++r) RowTable[r] = static_cast<uint16_t>(r * 320);
    BuildGlyphFont();
    std::memset(Logo, 0, sizeof Logo);
    for (int i = 0; i < 16000; ++i) Logo[i] = static_cast<uint8_t>(1 + i % 199);
    std::memset(Frame, 0x55, sizeof Frame);
    TextColour = 0;
    DoneFlag = 0;
    ResetFormState();
    host.failWhenNoKey = true;
  }

  int Count(int y0, int y1, int x0, int x1, uint8_t value) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += Frame[y * 320 + x] == value;
    return n;
  }
  int NonZero(int y0, int y1, int x0, int x1) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += Frame[y * 320 + x] != 0;
    return n;
  }

  FakeHost host;
};

TEST_F(FormDialogs, BackdropShowsLogoTitleRampsAndStatusBar) {
  DrawFormBackdrop();
  EXPECT_EQ(0, std::memcmp(Frame, Logo, 13800));
  // The logo stops after 40 pixels of row 43; below it only the title.
  EXPECT_EQ(0, NonZero(43, 45, 40, 319));
  EXPECT_EQ(0, NonZero(44, 45, 0, 319));
  EXPECT_EQ(0, NonZero(54, 190, 0, 319));
  // Title at pen (100, 45): "Valdoriel" colour 3, " Apply Form " colour 11, "generator" colour 3.
  EXPECT_GT(Count(46, 53, 101, 136, kColour3), 20);
  EXPECT_EQ(0, Count(46, 53, 101, 136, kColour11));
  EXPECT_GT(Count(46, 53, 141, 184, kColour11), 20);
  EXPECT_GT(Count(46, 53, 189, 232, kColour3), 20);
  EXPECT_EQ(0, NonZero(46, 53, 233, 319));
  // The line above the status bar: 50 at the edges, 130 in the middle.
  EXPECT_EQ(50, Frame[191 * 320 + 0]);
  EXPECT_EQ(130, Frame[191 * 320 + 160]);
  EXPECT_EQ(129, Frame[191 * 320 + 161]);
  EXPECT_EQ(50, Frame[191 * 320 + 319]);
  // The status bar ramp where no text covers it.
  for (int y = 192; y <= 199; ++y) {
    EXPECT_EQ(5, Frame[y * 320 + 10]);
    EXPECT_EQ(3, Frame[y * 320 + 314]);
  }
  // "Applying ..." in colour 15, the colour the status line ends in.
  EXPECT_GT(Count(193, 199, 251, 298, kColour15), 20);
  EXPECT_EQ(3, TextColour);
}

TEST_F(FormDialogs, TickListMarksTickedItemsAndHighlightsTheCursor) {
  const char* names[] = {"National", "InterNational", "14k4 Modem", "28k8 Modem"};
  StartTickList(names, 4);
  TickList[2].mark = kTicked;
  Cursor = 3;
  std::memset(Frame, 0, sizeof Frame);
  DrawTickList("First", 1, 2, 60);
  DrawTickList("Second", 3, 4, 92);
  // Titles at pen x 52 in colour 9.
  EXPECT_GT(Count(61, 68, 53, 72, kColour9), 10);
  EXPECT_GT(Count(93, 100, 53, 76, kColour9), 10);
  // Item i of a list at y stands on line y + 8 (i - first + 1).
  auto nameRows = [](int line) { return std::pair{line + 1, line + 8}; };
  auto [a0, a1] = nameRows(68);
  auto [b0, b1] = nameRows(76);
  auto [c0, c1] = nameRows(100);
  auto [d0, d1] = nameRows(108);
  EXPECT_GT(Count(a0, a1, 141, 200, kColour3), 10);
  EXPECT_GT(Count(b0, b1, 141, 200, kColour3), 10);
  EXPECT_GT(Count(d0, d1, 141, 200, kColour3), 10);
  // Exactly one item, the cursor's, is drawn in colour 11.
  EXPECT_EQ(0, Count(0, 179, 0, 319, kColour11) - Count(c0, c1, 132, 319, kColour11));
  EXPECT_GT(Count(c0, c1, 141, 200, kColour11), 10);
  EXPECT_EQ(0, Count(c0, c1, 141, 200, kColour3));
  // The mark column: "o" only for the ticked item.
  EXPECT_GT(Count(b0, b1, 133, 136, kColour3), 0);
  EXPECT_EQ(0, NonZero(a0, a1, 133, 136));
  EXPECT_EQ(0, NonZero(c0, c1, 133, 136));
  // The help line at (52, 180) in colour 9.
  EXPECT_GT(Count(181, 188, 53, 270, kColour9), 100);
  EXPECT_EQ(9, TextColour);
}

TEST_F(FormDialogs, ConfirmAbortAnswersOnlyToYOrN) {
  struct Case {
    const char* keys;
    bool yes;
  } cases[] = {{"\x1bxy", true}, {"Y", true}, {"q\x1bn", false}, {"N", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    host.QueueText(c.keys);
    std::memset(Frame, 7, sizeof Frame);
    const int presents = host.presents;
    TextColour = 9;
    EXPECT_EQ(c.yes, ConfirmAbort());
    EXPECT_EQ(presents + 1, host.presents);
    EXPECT_TRUE(host.keys.empty());
    // The question is wiped from rows 100 to 107 across the whole frame.
    EXPECT_EQ(0, NonZero(100, 107, 0, 319));
    EXPECT_EQ(7, Frame[99 * 320 + 5]);
    EXPECT_EQ(7, Frame[108 * 320 + 5]);
    // The question was shown, in the colour left by the screen below it.
    int shown = 0;
    for (int i = 101 * 320; i < 108 * 320; ++i) shown += ScreenMemory[i] == kColour9;
    EXPECT_GT(shown, 100);
  }
}

TEST_F(FormDialogs, AskTextEditsAtTheEndAndWaitsForEnterRelease) {
  // Backspace on an empty answer, Tab, an extended key: nothing.
  host.QueueKey(kCharBackspace);
  host.QueueText("ab\tx");
  host.QueueKey(kCharExtended, kScanUp);
  host.QueueKey(kCharBackspace);
  host.QueueText("cd ");
  host.QueueKey(kCharEnter, kScanEnter);
  host.QueuePort(kScanEnter);
  host.QueuePort(kScanEnter);
  host.QueuePort(kScanEnter | 0x80);
  ShortString answer;
  std::memset(Frame, 0, sizeof Frame);
  AskText("Prompt", 100, answer);
  EXPECT_EQ(std::string("abcd "), std::string(reinterpret_cast<const char*>(answer.bytes + 1), answer.Length()));
  EXPECT_EQ(0, AbortRequested);
  EXPECT_EQ(3, host.polls);  // polled until Enter was released
  EXPECT_EQ(0, Machine.typeAheadCount);
  // The prompt in colour 9 at (52, 100), the answer centred in colour 7 below.
  EXPECT_GT(Count(101, 108, 53, 76, kColour9), 10);
  const int left = 160 - 2 * 5;
  EXPECT_GT(Count(109, 116, left + 1, left + 20, kColour7), 10);
  EXPECT_EQ(0, NonZero(109, 116, 0, left));
  EXPECT_EQ(0, NonZero(109, 116, left + 21, 319));
  // One present for the prompt, one per key.
  EXPECT_EQ(1 + 11, host.presents);
}

TEST_F(FormDialogs, AskTextTakesAtMostFortyCharacters) {
  for (int i = 0; i < 45; ++i) host.QueueKey(static_cast<uint8_t>('a' + i % 26));
  host.QueueKey(kCharEnter, kScanEnter);
  host.QueuePort(kScanEnter | 0x80);
  ShortString answer;
  AskText("Prompt", 60, answer);
  ASSERT_EQ(40, answer.Length());
  EXPECT_EQ('n', answer.bytes[40]);
}

TEST_F(FormDialogs, AskTextAbortKeepsWhatWasTyped) {
  host.QueueText("ab\x1bnc\x1bq");
  host.QueueKey('y');
  ShortString answer;
  AskText("Prompt", 60, answer);
  EXPECT_EQ(1, AbortRequested);
  EXPECT_EQ(std::string("abc"), std::string(reinterpret_cast<const char*>(answer.bytes + 1), answer.Length()));
  EXPECT_EQ(0, host.polls);  // no wait for an Enter release
  EXPECT_TRUE(host.keys.empty());
}

TEST_F(FormDialogs, PollTickListActsOnThePort) {
  const char* names[] = {"One", "Two", "Three", "Four", "Five"};
  struct Case {
    const char* what;
    uint8_t cursor;
    uint8_t port;
    uint8_t cursorAfter;
    long waited;
  } cases[] = {
      {"down", 2, kScanDown, 3, 100},        {"down wraps", 5, kScanDown, 1, 100},
      {"up", 3, kScanUp, 2, 100},            {"up wraps", 1, kScanUp, 5, 100},
      {"release", 3, kScanDown | 0x80, 3, 0}, {"other key", 3, kScanA, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartTickList(names, 5);
    Cursor = c.cursor;
    host.waited = 0;
    host.QueuePort(c.port);
    KeyMake(0x10, true, 'q');  // typed while the list is shown
    PollTickList(5);
    EXPECT_EQ(c.cursorAfter, Cursor);
    EXPECT_EQ(c.waited, host.waited);
    EXPECT_EQ(0, DoneFlag);
    EXPECT_EQ(0, Machine.typeAheadCount);
  }
}

TEST_F(FormDialogs, PollTickListSpaceTogglesOncePerPress) {
  const char* names[] = {"One", "Two"};
  StartTickList(names, 2);
  Cursor = 2;
  host.QueuePort(kScanSpace);
  host.QueuePort(kScanSpace);
  host.QueuePort(kScanSpace);
  host.QueuePort(kScanSpace | 0x80);
  PollTickList(2);
  EXPECT_EQ(kTicked, TickList[2].mark);
  EXPECT_EQ(kUnticked, TickList[1].mark);
  EXPECT_EQ(4, host.polls);
  host.QueuePort(kScanSpace);
  host.QueuePort(kScanSpace | 0x80);
  PollTickList(2);
  EXPECT_EQ(kUnticked, TickList[2].mark);
}

TEST_F(FormDialogs, PollTickListEnterEndsAndEscapeAsksFirst) {
  const char* names[] = {"One", "Two"};
  StartTickList(names, 2);
  host.QueuePort(kScanEscape);
  host.QueueText("\x1bn");
  PollTickList(2);
  EXPECT_EQ(0, AbortRequested);
  EXPECT_EQ(0, DoneFlag);
  host.QueuePort(kScanEscape);
  host.QueueText("Y");
  PollTickList(2);
  EXPECT_EQ(1, AbortRequested);
  EXPECT_EQ(0, DoneFlag);  // the list stays until Enter
  host.QueuePort(kScanEnter);
  PollTickList(2);
  EXPECT_EQ(1, DoneFlag);
}

}  // namespace
