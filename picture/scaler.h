// The picture's arithmetic, free of SDL: where the picture goes in a window
// or a video frame, how it is scaled, the colour table, the F12 screenshot
// and the window's start size.
//
// The picture (320x200, or the 720x400 text page) is palette indices. It is
// scaled by nearest neighbour up to the integer multiple that covers the
// output rectangle, then linearly down into it, so that every pixel row
// keeps the same height.
#pragma once

#include <cstdint>
#include <vector>

// The picture's rectangle {x, y, w, h} in an output of outWidth x outHeight:
// as large as fits with the shown aspect (4:3, or the source's own with
// square pixels), centred.
void FitPicture(int outWidth, int outHeight, int sourceWidth, int sourceHeight, bool squareAspect,
                int rect[4]);

// The integer factor of the nearest-neighbour step: the smallest multiple
// of `source` that covers `output`, within a texture limit.
int CoverFactor(int output, int source, int limit);

// The colour of each palette entry as a 32-bit pixel with its red, green
// and blue bytes at the given shifts and `alpha` set.
void BuildColourTable(const uint8_t* palette768, uint32_t* table, int redShift, int greenShift,
                      int blueShift, uint32_t alpha);
void BuildArgbTable(const uint8_t* palette768, uint32_t* table);
void ConvertToArgb(const uint8_t* indices, int width, int height, const uint32_t* table,
                   uint32_t* out, int outPitchPixels);

// The scaling computed on the processor, with the result the renderer
// gives: for each output pixel the two neighbouring pixels of the
// integer-scaled picture that a linear filter reads, and their weight.
// Rows are scaled across once per source row and reused for every output
// row that repeats them; the arithmetic runs on SSE2.
struct SoftScaler {
  struct Axis {
    int source = 0;
    int output = 0;
    std::vector<uint16_t> first;
    std::vector<uint16_t> second;
    std::vector<uint16_t> weight;  // of `second`, in 256ths
    // The output pixels with a weight, and for each its two weights laid
    // out for one pixel pair: 256 - weight four times, then weight four
    // times, one for each byte.
    std::vector<uint16_t> blendAt;
    std::vector<int16_t> blendLanes;
    // With every weight 0 the axis only repeats pixels.
    bool repeatsOnly = false;
    // Source pixel i is the first of `runs[i]` output pixels (of those
    // with a weight, the blend then overwrites the repeated pixel).
    std::vector<uint16_t> runs;
  };
  Axis columns;
  Axis rows;
  // Rows of source colours, each with one spare entry at the end.
  std::vector<uint32_t> colours;        // a blend of two source rows
  std::vector<uint32_t> rowColours[2];  // source rows through the colour table
  // The same rows scaled across, with spare pixels for whole-vector
  // stores at the end.
  std::vector<uint32_t> rowBuffer[2];
  int bufferedRow[2] = {-1, -1};
  // Output rows written past the cache: for a picture that something else
  // reads next (the window system), not this process.
  bool stream = false;
  std::vector<uint32_t> blended;  // a blended output row before it is streamed
};

// Draws width x height palette indices through `table` into the
// outWidth x outHeight pixels at `out`, rows `pitchPixels` apart. With
// `changedRows` only the output rows that depend on a changed source row
// are drawn; `band` receives the first drawn row and one past the last.
// Tables and row buffers are made again only when a size changes. Free of
// SDL and of the machine: the video capture calls it too, with a 320x200
// screen or the 720x400 text page (text_render.h) and the same table
// (BuildColourTable) in the byte order it wants.
void SoftScale(SoftScaler* scaler, const uint8_t* indices, int width, int height,
               const uint32_t* table, const bool* changedRows, uint32_t* out, int outWidth,
               int outHeight, int pitchPixels, int band[2]);

// Whether SoftScale's last call drew output row `y`, given its
// `changedRows`.
bool OutputRowChanged(const SoftScaler& scaler, const bool* changedRows, int y);

// The F12 picture in RGB, aspect-corrected with whole pixels where it can
// be: graphics 1600x1200, each pixel 5x6 (5x5 with square pixels); text
// 1440x1080, each pixel 2 wide and 2 or 3 tall (1440x800, 2x2, square).
// `indices` is the 320x200 screen or, with `text`, the rendered text page;
// `palette768` the DAC's six-bit values. `rgb` holds kScreenshotBytes.
inline constexpr int kScreenshotBytes = 1600 * 1200 * 3;
void ComposeScreenshot(const uint8_t* indices, bool text, const uint8_t* palette768,
                       bool squareAspect, uint8_t* rgb, int* width, int* height);

// The start size of the window: `scale` times the picture at its shown
// aspect, or with scale 0 the largest multiple within 90% of the desktop.
void StartWindowSize(int scale, bool squareAspect, int desktopWidth, int desktopHeight, int* width,
                     int* height);
