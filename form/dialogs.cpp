#include "form/dialogs.h"

#include <cstring>

#include "draw/buffers.h"
#include "draw/status_bar.h"
#include "draw/text.h"
#include "form/form_keys.h"
#include "form/form_state.h"
#include "machine/services.h"

namespace {

constexpr int kTextRowBytes = RowStart(8);              // one line of glyphs across the frame
constexpr int kLogoBytesShown = RowStart(43, 40);  // rows 0 to 42 and 40 pixels of row 43
constexpr uint8_t kListPause = 100;

constexpr char kTickHelp[] = "Tick one or more with <SPACE>, press <ENTER> when done.";

void ClearTextRow(uint8_t y) { std::memset(FrameBuffer + RowTable[y], 0, kTextRowBytes); }

uint8_t UpperCase(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

void DrawColoured(int16_t x, int16_t y, uint8_t colour, const ShortString& text) {
  ShortString line;
  AddColoured(line, colour, text);
  DrawColourLine(x, y, line.Data());
}

void DrawColoured(int16_t x, int16_t y, uint8_t colour, const char* text) {
  ShortString line;
  AddColoured(line, colour, text);
  DrawColourLine(x, y, line.Data());
}

void DrawTickItem(const TickItem& item, uint8_t colour, int16_t line) {
  DrawColoured(140, line, colour, item.name);
  ShortString mark;
  mark.Append(item.mark);
  DrawColoured(132, line, colour, mark);
}

}  // namespace

void AddColoured(ShortString& line, uint8_t colour, const char* text) {
  line.Append(ColourCode(colour));
  line.Append(text);
}

void AddColoured(ShortString& line, uint8_t colour, const ShortString& text) {
  line.Append(ColourCode(colour));
  line.Append(text);
}

void DrawPlainText(int16_t x, int16_t y, const char* text) {
  ShortString line;
  line.Append(text);
  DrawColourLine(x, y, line.Data());
}

void PresentFormFrame() { PresentFrame(FrameBuffer, kFrameBytes); }

void WaitForRelease(uint8_t scanCode) {
  while (PollScanCode() == scanCode) {
  }
}

void DrawFormBackdrop() {
  std::memset(FrameBuffer, 0, kFrameBytes);
  DrawStatusBar();
  // Takes colour 15, the colour the status line ends in.
  DrawPlainText(250, kStatusTextRow, "Applying ...");
  ShortString title;
  AddColoured(title, 3, "Valdoriel");
  AddColoured(title, 11, " Apply Form ");
  AddColoured(title, 3, "generator");
  DrawColourLine(100, 45, title.Data());
  std::memcpy(FrameBuffer, LogoBuffer, kLogoBytesShown);
}

bool ConfirmAbort() {
  // Takes the colour of whatever was drawn last on the screen below.
  DrawPlainText(88, 100, "Are you sure you want to abort (Y/N)?");
  PresentFormFrame();
  uint8_t answer;
  do {
    answer = UpperCase(ReadKeystroke());
  } while (answer != 'Y' && answer != 'N');
  // Wipes the question only; the caller redraws or presents later.
  std::memset(FrameBuffer + RowTable[100], 0, kTextRowBytes);
  return answer == 'Y';
}

void AskText(const char* prompt, uint8_t y, ShortString& answer) {
  FlushKeyboardBuffer();
  answer.Clear();
  DrawColoured(52, y, 9, prompt);
  PresentFormFrame();
  const uint8_t answerY = static_cast<uint8_t>(y + 8);
  for (;;) {
    ClearTextRow(answerY);
    DrawColoured(static_cast<int16_t>(160 - 2 * answer.Length()), answerY, 7, answer);
    PresentFormFrame();
    const uint8_t key = ReadKeystroke();
    if (key == kCharEscape) {
      if (ConfirmAbort()) {
        AbortRequested = 1;
        return;
      }
    } else if (key == kCharEnter) {
      break;
    } else if (key >= kFirstPrintable && key <= kLastPrintable) {
      if (answer.Length() < kAnswerLimit) answer.Append(key);
    } else if (key == kCharBackspace) {
      answer.RemoveLast();
    }
  }
  FlushKeyboardBuffer();
  WaitForRelease(kScanEnter);
}

void DrawTickList(const char* title, uint8_t first, uint8_t last, uint8_t y) {
  DrawColoured(52, y, 9, title);
  for (int i = first; i <= last; ++i) {
    DrawTickItem(TickList[i], 3, static_cast<int16_t>(y + 8 * (i - first + 1)));
  }
  if (Cursor >= first && Cursor <= last) {
    DrawTickItem(TickList[Cursor], 11, static_cast<int16_t>(y + 8 * (Cursor - first + 1)));
  }
  DrawColoured(52, 180, 9, kTickHelp);
}

void PollTickList(uint8_t n) {
  switch (PollScanCode()) {
    case kScanEscape:
      // The abort takes effect when the list is left with Enter.
      if (ConfirmAbort()) AbortRequested = 1;
      break;
    case kScanEnter:
      DoneFlag = 1;
      break;
    case kScanUp:
      Cursor = Cursor == 1 ? n : static_cast<uint8_t>(Cursor - 1);
      // Sets the repeat rate while the key is held.
      WaitMilliseconds(kListPause);
      break;
    case kScanDown:
      Cursor = Cursor >= n ? 1 : static_cast<uint8_t>(Cursor + 1);
      WaitMilliseconds(kListPause);
      break;
    case kScanSpace: {
      uint8_t& mark = TickList[Cursor].mark;
      mark = mark == kUnticked ? kTicked : kUnticked;
      // One toggle per press, however long Space is held.
      WaitForRelease(kScanSpace);
      break;
    }
    default:
      break;
  }
  // Keys typed while a list is shown must not reach a later text question.
  FlushKeyboardBuffer();
}
