// The one place the video calls the window's picture code.
#include "capture/video_picture.h"

#include <cstddef>
#include <cstring>
#include <numeric>

#include "machine/machine_state.h"
#include "picture/text_render.h"
#include "picture/scaler.h"

namespace {

// Kept from frame to frame and passed to SoftScale whenever the picture is not drawn as exact
// blocks.
SoftScaler Scaler;
// Rebuilt from the machine's palette on every frame, so palette changes show in the next frame.
uint32_t ColourTable[256];
uint8_t TextIndices[kTextPixelWidth * kTextPixelHeight];
// This is the rect of the last frame drawn. The -1 values match no real rect, so the first frame
// always clears the whole frame to black.
int DrawnRect[4] = {-1, -1, -1, -1};

// Each source pixel as a block of kx by ky: one row drawn, then copied.
void DrawBlocks(const uint8_t* source, int width, int height, int kx, int ky, uint32_t* out,
                int pitchPixels) {
  // This is one destination row, width * kx pixels wide; it is copied down ky - 1 times to make
  // the blocks.
  const size_t rowBytes = static_cast<size_t>(width) * kx * sizeof(uint32_t);
  for (int y = 0; y < height; ++y) {
    uint32_t* row = out + static_cast<ptrdiff_t>(y) * ky * pitchPixels;
    const uint8_t* indices = source + static_cast<ptrdiff_t>(y) * width;
    if (kx == 1) {
      for (int x = 0; x < width; ++x) row[x] = ColourTable[indices[x]];
    } else {
      uint32_t* p = row;
      for (int x = 0; x < width; ++x) {
        const uint32_t colour = ColourTable[indices[x]];
        for (int i = 0; i < kx; ++i) *p++ = colour;
      }
    }
    for (int i = 1; i < ky; ++i) std::memcpy(row + static_cast<ptrdiff_t>(i) * pitchPixels, row, rowBytes);
  }
}

}  // namespace

VideoLayout LayOutVideo(int width, int height, bool squareAspect) {
  VideoLayout layout;
  layout.width = width;
  layout.height = height;
  layout.squareAspect = squareAspect;
  // The shapes are compared by cross-multiplying in 64 bits, with no division. With a 320x200
  // screen, 480x300 matches because 480 * 200 == 300 * 320.
  const bool screenShape =
      static_cast<int64_t>(width) * kScreenHeight == static_cast<int64_t>(height) * kScreenWidth;
  const bool multiple = width % kScreenWidth == 0 && height % kScreenHeight == 0;
  layout.whole = screenShape || (!squareAspect && multiple);
  if (layout.whole && !squareAspect) {
    // Shown 4:3: each stored pixel (4 * height) / (3 * width) as wide as tall.
    const int64_t a = 4 * static_cast<int64_t>(height);
    const int64_t b = 3 * static_cast<int64_t>(width);
    const int64_t divisor = std::gcd(a, b);
    layout.sampleAspect[0] = static_cast<int>(a / divisor);
    layout.sampleAspect[1] = static_cast<int>(b / divisor);
  }
  return layout;
}

void VideoPictureRect(const VideoLayout& layout, int sourceWidth, int sourceHeight, int rect[4]) {
  if (layout.whole) {
    rect[0] = rect[1] = 0;
    rect[2] = layout.width;
    rect[3] = layout.height;
  } else {
    // A frame that is not whole has the picture fitted and centred as in the window, leaving bars.
    FitPicture(layout.width, layout.height, sourceWidth, sourceHeight, layout.squareAspect, rect);
  }
}

void DrawVideoPicture(const VideoLayout& layout, bool cursorVisible, uint32_t* frame,
                      int pitchPixels) {
  BuildColourTable(Machine.palette, ColourTable, 16, 8, 0, 0);
  const uint8_t* source = ScreenMemory;
  int width = kScreenWidth;
  int height = kScreenHeight;
  if (Machine.mode == kTextMode) {
    RenderTextIndices(TextIndices, cursorVisible);
    source = TextIndices;
    width = kTextPixelWidth;
    height = kTextPixelHeight;
  }
  int rect[4];
  VideoPictureRect(layout, width, height, rect);
  // The frame is cleared only when the picture's place moves, for example on a switch between text
  // and graphics mode. Otherwise the bars keep the black from earlier frames.
  if (std::memcmp(rect, DrawnRect, sizeof rect) != 0) {
    for (int y = 0; y < layout.height; ++y)
      std::memset(frame + static_cast<ptrdiff_t>(y) * pitchPixels, 0,
                  static_cast<size_t>(layout.width) * sizeof(uint32_t));
    std::memcpy(DrawnRect, rect, sizeof rect);
  }
  uint32_t* place = frame + static_cast<ptrdiff_t>(rect[1]) * pitchPixels + rect[0];
  // When the place is an exact multiple on both axes, blocks are drawn. For example, a 1600x1200
  // frame from a 320x200 source gives 5x6 blocks.
  if (rect[2] % width == 0 && rect[3] % height == 0) {
    DrawBlocks(source, width, height, rect[2] / width, rect[3] / height, place, pitchPixels);
    return;
  }
  int band[2];
  SoftScale(&Scaler, source, width, height, ColourTable, nullptr, place, rect[2], rect[3],
            pitchPixels, band);
}
