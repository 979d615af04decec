// The one place the video calls the window's picture code.
#include "capture/video_picture.h"

#include <cstddef>
#include <cstring>

#include "machine/machine_state.h"
#include "picture/text_render.h"
#include "picture/scaler.h"

namespace {

SoftScaler Scaler;
uint32_t ColourTable[256];
uint8_t TextIndices[kTextPixelWidth * kTextPixelHeight];
int DrawnRect[4] = {-1, -1, -1, -1};

}  // namespace

VideoLayout LayOutVideo(int width, int height, bool squareAspect) {
  VideoLayout layout;
  layout.width = width;
  layout.height = height;
  layout.squareAspect = squareAspect;
  layout.whole = !squareAspect && static_cast<int64_t>(width) * kScreenHeight ==
                                      static_cast<int64_t>(height) * kScreenWidth;
  if (layout.whole) {
    // Shown 4:3 from 16:10 stored: each pixel (4 * 200) / (3 * 320) = 5/6
    // as wide as tall.
    layout.sampleAspect[0] = 5;
    layout.sampleAspect[1] = 6;
  }
  return layout;
}

void VideoPictureRect(const VideoLayout& layout, int sourceWidth, int sourceHeight, int rect[4]) {
  if (layout.whole) {
    rect[0] = rect[1] = 0;
    rect[2] = layout.width;
    rect[3] = layout.height;
  } else {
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
  if (std::memcmp(rect, DrawnRect, sizeof rect) != 0) {
    for (int y = 0; y < layout.height; ++y)
      std::memset(frame + static_cast<ptrdiff_t>(y) * pitchPixels, 0,
                  static_cast<size_t>(layout.width) * sizeof(uint32_t));
    std::memcpy(DrawnRect, rect, sizeof rect);
  }
  int band[2];
  SoftScale(&Scaler, source, width, height, ColourTable, nullptr,
            frame + static_cast<ptrdiff_t>(rect[1]) * pitchPixels + rect[0], rect[2], rect[3],
            pitchPixels, band);
}
