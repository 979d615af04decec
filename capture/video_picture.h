// The video's picture: the window's picture, drawn by the window's own
// processor scaler into a frame of the video's size.
#pragma once

#include <cstdint>

struct VideoLayout {
  int width = 0;
  int height = 0;
  bool squareAspect = false;
  // The frame holds the picture whole, no bars: a frame of the graphics
  // screen's own 16:10 shape (320x200, 480x300, ...), or with 4:3 pixels a
  // whole multiple of it on each axis (1600x1200 is 5x6 per pixel). Its
  // pixels are marked so that players show the picture 4:3 (5:6 at
  // 320x200, square at 1600x1200). Any other frame has square pixels and
  // the picture fitted and centred as in the window, with black bars.
  bool whole = false;
  int sampleAspect[2] = {1, 1};  // the shape of one stored pixel, width:height
};

VideoLayout LayOutVideo(int width, int height, bool squareAspect);

// Where a source picture of the given size lies in the frame: x, y, w, h.
void VideoPictureRect(const VideoLayout& layout, int sourceWidth, int sourceHeight, int rect[4]);

// Draws what the machine shows (the graphics screen through the palette, or
// the text page with the cursor when `cursorVisible`) into the 0RGB frame
// at `frame`, rows `pitchPixels` apart: where the picture's place is a whole
// multiple of it on both axes each pixel becomes an exact block, else the
// window's scaler draws it. The bars are drawn black when the picture's
// place changes and left alone otherwise.
void DrawVideoPicture(const VideoLayout& layout, bool cursorVisible, uint32_t* frame,
                      int pitchPixels);
