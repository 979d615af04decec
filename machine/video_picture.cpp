// The one place the video calls the window's picture code.
#include "video_picture.h"

#include "machine_state.h"
#include "text_render.h"
#include "window_picture.h"

namespace {

// Kept across calls so SoftScale can reuse its column and row axes while the frame and source
// sizes stay the same.
SoftScaler Scaler;
uint32_t ColourTable[256];
uint8_t TextIndices[kTextPixelWidth * kTextPixelHeight];

}  // namespace

VideoLayout LayOutVideo(int width, int height, bool squareAspect) {
  VideoLayout layout{};
  // Cross-multiplied in 64 bits to test for exactly the stored shape; e.g. 640x400 gives 640*200 =
  // 400*320, so the picture fills the frame from 0,0, the rect having been zeroed above.
  if (static_cast<int64_t>(width) * kGraphicsHeight ==
      static_cast<int64_t>(height) * kGraphicsWidth) {
    layout.rect[2] = width;
    layout.rect[3] = height;
    // 4:3 shown from 16:10 stored: each pixel (4 * 200) / (3 * 320) = 5/6 as wide as tall.
    layout.sampleAspect[0] = squareAspect ? 1 : 5;
    layout.sampleAspect[1] = squareAspect ? 1 : 6;
  } else {
    FitPicture(width, height, kGraphicsWidth, kGraphicsHeight, squareAspect, layout.rect);
    layout.sampleAspect[0] = layout.sampleAspect[1] = 1;
  }
  return layout;
}

void DrawVideoPicture(const VideoLayout& layout, bool cursorVisible, uint32_t* frame,
                      int pitchPixels) {
  // Shifts 16, 8, 0 with alpha 0 give the 0RGB pixels the frame holds.
  BuildColourTable(Machine.palette, ColourTable, 16, 8, 0, 0);
  const uint8_t* source = ScreenMemory;
  int width = kGraphicsWidth;
  int height = kGraphicsHeight;
  if (Machine.mode == kTextMode) {
    RenderTextIndices(TextIndices, cursorVisible);
    source = TextIndices;
    width = kTextPixelWidth;
    height = kTextPixelHeight;
  }
  int band[2];
  // No changed rows are passed, so every row of the rectangle is drawn; the band it reports is not
  // used.
  SoftScale(&Scaler, source, width, height, ColourTable, nullptr,
            frame + layout.rect[1] * pitchPixels + layout.rect[0], layout.rect[2], layout.rect[3],
            pitchPixels, band);
}
