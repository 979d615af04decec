/*
 * Writes the promo's state fields as one text line into the caller's buffer.
 */
#include "promo/trace_fields.h"

#include <cstdio>

#include "promo/state.h"

int WritePromoTraceFields(char* out, int capacity) {
  int written = std::snprintf(
      out, static_cast<size_t>(capacity),
      "Zoom=%u ZoomStep=%d Angle=%u AngleStep=%d OverlayRow=%u OverlayMovingDown=%d "
      "PageIndex=%u PageColour=%u FadeStep=%u UOrigin=%u VOrigin=%u",
      Zoom, ZoomStep, Angle, AngleStep, OverlayRow, OverlayMovingDown ? 1 : 0, PageIndex,
      PageColour, FadeStep, UOrigin, VOrigin);
  // snprintf returns the untruncated length, so a cut line reports capacity - 1, the characters
  // actually stored.
  return written < capacity ? written : capacity - 1;
}
