/*
 * Draws the status bar into FrameBuffer. The ramp is copied from two precomputed rows, and the
 * status line is then drawn over the text rows.
 */
#include "draw/status_bar.h"

#include <cstring>

#include "draw/buffers.h"
#include "draw/content.h"
#include "draw/text.h"

namespace {

// The ramps towards the middle, computed once.
struct StatusRamps {
  uint8_t line[kRowBytes];
  uint8_t background[kRowBytes];
  StatusRamps() {
    for (int x = 0; x < kRowBytes; ++x) {
      // The ramp rises to the middle and falls again. For example, x = 0 gives 0, x = 160 gives 80
      // and x = 319 gives 0; the bright line adds 50 to each value.
      int v = x <= kRowBytes / 2 ? x / 2 : (kRowBytes - x) / 2;
      line[x] = static_cast<uint8_t>(v + 50);
      background[x] = static_cast<uint8_t>(v);
    }
  }
};
const StatusRamps kRamps;

}  // namespace

void DrawStatusBar() {
  std::memcpy(FrameBuffer + RowTable[kStatusBarRow], kRamps.line, kRowBytes);
  for (int y = kStatusTextRow; y < kFrameRows; ++y)
    std::memcpy(FrameBuffer + RowTable[y], kRamps.background, kRowBytes);
  DrawColourLine(20, kStatusTextRow, StatusLine);
}
