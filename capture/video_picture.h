// The video's picture: the window's picture, drawn by the window's own
// processor scaler into a frame of the video's size.
#pragma once

#include <cstdint>

struct VideoLayout {
  int width = 0;
  int height = 0;
  bool squareAspect = false;
  // A frame of the graphics screen's own 16:10 shape (320x200, 640x400, ...)
  // holds the picture whole, its pixels marked 5:6 so that players show it
  // 4:3; any other frame has square pixels and the picture fitted and
  // centred as in the window, with black bars.
  bool whole = false;
  int sampleAspect[2] = {1, 1};  // the shape of one stored pixel, width:height
};

VideoLayout LayOutVideo(int width, int height, bool squareAspect);

// Where a source picture of the given size lies in the frame: x, y, w, h.
void VideoPictureRect(const VideoLayout& layout, int sourceWidth, int sourceHeight, int rect[4]);

// Draws what the machine shows (the graphics screen through the palette, or
// the text page with the cursor when `cursorVisible`) into the 0RGB frame
// at `frame`, rows `pitchPixels` apart. The bars are drawn black when the
// picture's place changes and left alone otherwise.
void DrawVideoPicture(const VideoLayout& layout, bool cursorVisible, uint32_t* frame,
                      int pitchPixels);
