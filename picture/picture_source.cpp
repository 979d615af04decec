/*
 * Keeps copies of what was last drawn so each refresh can report which rows need scaling again.
 * ColourTable rebuilds its table only when the palette or layout changed and counts rebuilds in a
 * generation; PictureSource::Refresh treats a new generation, a mode switch or a first drawing as
 * every row changed. Graphics rows are compared with the last shown copy; TextCache renders the
 * page again only when page or cursor changed.
 */
#include "picture/picture_source.h"

#include <algorithm>
#include <cstring>

#include "machine/machine_state.h"
#include "picture/scaler.h"

void ColourTable::SetLayout(int redShift, int greenShift, int blueShift, uint32_t alpha) {
  redShift_ = redShift;
  greenShift_ = greenShift;
  blueShift_ = blueShift;
  alpha_ = alpha;
  // Forces the next Refresh to rebuild even if the palette is unchanged.
  valid_ = false;
}

unsigned ColourTable::Refresh() {
  if (!valid_ || std::memcmp(palette_, Machine.palette, sizeof palette_) != 0) {
    std::memcpy(palette_, Machine.palette, sizeof palette_);
    BuildColourTable(palette_, table_, redShift_, greenShift_, blueShift_, alpha_);
    valid_ = true;
    ++generation_;
  }
  return generation_;
}

bool TextCache::Refresh(bool cursorVisible) {
  if (valid_ && cursorVisible == cursor_ && Machine.cursorRow == cursorRow_ &&
      Machine.cursorColumn == cursorColumn_ &&
      std::memcmp(page_, Machine.textPage, sizeof page_) == 0)
    return false;
  std::memcpy(page_, Machine.textPage, sizeof page_);
  cursor_ = cursorVisible;
  cursorRow_ = Machine.cursorRow;
  cursorColumn_ = Machine.cursorColumn;
  valid_ = true;
  RenderTextIndices(indices_, cursorVisible);
  return true;
}

bool PictureSource::Refresh(bool cursorVisible, bool all) {
  text_ = Machine.mode == kTextMode;
  const unsigned generation = colours_.Refresh();
  const bool pageChanged = text_ && page_.Refresh(cursorVisible);
  all = all || !drawn_ || generation != drawnGeneration_ || text_ != drawnText_;
  bool any = false;
  if (text_) {
    any = all || pageChanged;
    // Text rows are flagged together: any change redraws the whole page.
    std::fill(changedRows_, changedRows_ + kTextPixelHeight, any);
  } else {
    for (int row = 0; row < kScreenHeight; ++row) {
      const int at = row * kScreenWidth;
      changedRows_[row] = all || std::memcmp(ScreenMemory + at, shown_ + at, kScreenWidth) != 0;
      any = any || changedRows_[row];
    }
    // One copy of the whole screen: far quicker than a short one per row.
    if (any) std::memcpy(shown_, ScreenMemory, sizeof shown_);
  }
  drawnGeneration_ = generation;
  drawnText_ = text_;
  drawn_ = true;
  return any;
}
