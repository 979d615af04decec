// The picture as the processor draws it: the graphics screen or the text
// page as palette indices, the palette as pixels of the output's layout,
// and which rows changed since the last drawing, so that only those are
// scaled again (picture/scaler.h). Free of SDL: the window's processor
// path and the page's canvas share it.
#pragma once

#include <cstdint>

#include "machine/display.h"
#include "picture/text_render.h"

// The palette as pixels of one layout, built again only when it changed.
class ColourTable {
 public:
  void SetLayout(int redShift, int greenShift, int blueShift, uint32_t alpha);
  // Rebuilds the table when the palette changed; returns its generation.
  unsigned Refresh();
  const uint32_t* table() const { return table_; }

 private:
  uint32_t table_[256] = {};
  uint8_t palette_[768] = {};
  bool valid_ = false;
  unsigned generation_ = 0;
  int redShift_ = 16;
  int greenShift_ = 8;
  int blueShift_ = 0;
  uint32_t alpha_ = 0xFF000000u;
};

// The text page as palette indices, rendered only when it (or the cursor)
// changed.
class TextCache {
 public:
  // Renders the page again if anything shown changed; returns whether it did.
  bool Refresh(bool cursorVisible);
  const uint8_t* indices() const { return indices_; }

 private:
  uint8_t page_[kTextRows * kTextColumns * 2] = {};
  bool valid_ = false;
  bool cursor_ = false;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  uint8_t indices_[kTextPixelWidth * kTextPixelHeight] = {};
};

class PictureSource {
 public:
  void SetLayout(int redShift, int greenShift, int blueShift, uint32_t alpha) {
    colours_.SetLayout(redShift, greenShift, blueShift, alpha);
  }
  // Takes the machine's picture as it stands. With `all` (the output is new
  // or lost what it showed) every row counts as changed. Returns whether
  // any row changed.
  bool Refresh(bool cursorVisible, bool all);
  bool text() const { return text_; }
  const uint8_t* indices() const { return text_ ? page_.indices() : shown_; }
  int width() const { return text_ ? kTextPixelWidth : kScreenWidth; }
  int height() const { return text_ ? kTextPixelHeight : kScreenHeight; }
  const uint32_t* table() const { return colours_.table(); }
  const bool* changedRows() const { return changedRows_; }

 private:
  ColourTable colours_;
  unsigned drawnGeneration_ = 0;
  bool text_ = false;
  bool drawnText_ = false;
  bool drawn_ = false;
  uint8_t shown_[kScreenBytes] = {};  // the graphics screen as last drawn
  bool changedRows_[kTextPixelHeight] = {};
  TextCache page_;
};
