// The video's picture: the window's picture, drawn by the window's own
// processor scaler into a frame of the video's size.
#pragma once

#include <cstdint>

struct VideoLayout {
  int rect[4];            // where the picture lies in the frame: x, y, w, h
  int sampleAspect[2];    // the shape of one stored pixel, width:height
};

// A frame of the picture's own 16:10 shape (320x200, 640x400, ...) holds the
// picture whole and its pixels are marked 5:6, so that players show it 4:3;
// any other frame has square pixels and the picture fitted and centred as
// in the window, with black bars.
VideoLayout LayOutVideo(int width, int height, bool squareAspect);

// Draws what the machine shows (the graphics screen through the palette, or
// the text page with the cursor when `cursorVisible`) into the picture's
// rectangle of the 0RGB frame at `frame`, rows `pitchPixels` apart. The bars
// are left as they are.
void DrawVideoPicture(const VideoLayout& layout, bool cursorVisible, uint32_t* frame,
                      int pitchPixels);
