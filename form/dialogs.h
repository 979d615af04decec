// The pieces every form screen is built from: the backdrop, the abort
// question, the one-line text question and the tick list. They draw into
// the reader's FrameBuffer; only ConfirmAbort and AskText present.
#pragma once

#include <cstdint>

#include "form/short_string.h"

// Appends the colour code of `colour` (0 to 15), then `text`, to a ColourLine.
void AddColoured(ShortString& line, uint8_t colour, const char* text);
void AddColoured(ShortString& line, uint8_t colour, const ShortString& text);
// Draws plain text (no colour code: it takes the colour last used).
void DrawPlainText(int16_t x, int16_t y, const char* text);
void PresentFormFrame();
// Polls the port until it no longer shows `scanCode`.
void WaitForRelease(uint8_t scanCode);

// Black screen, the status bar with "Applying ...", the form title and the
// unscaled logo picture.
void DrawFormBackdrop();
// "Are you sure you want to abort (Y/N)?" until Y or N; true for Y.
bool ConfirmAbort();
// Asks `prompt` at line y and edits the answer below it. On a confirmed
// abort it sets AbortRequested and leaves `answer` holding what was typed
// so far.
void AskText(const char* prompt, uint8_t y, ShortString& answer);
// Draws title and items first to last of TickList from line y on.
void DrawTickList(const char* title, uint8_t first, uint8_t last, uint8_t y);
// One keyboard step of a list of n items.
void PollTickList(uint8_t n);
