#include "hosts/web/web_canvas.h"

#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "picture/picture_source.h"
#include "picture/scaler.h"

namespace {

struct Canvas {
  Canvas() { source.SetLayout(0, 8, 16, 0xFF000000u); }  // red first in memory, as ImageData wants
  PictureSource source;
  SoftScaler scaler;
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  bool cursor = false;
  long frame = 0;
  // The picture's own pixels, after its width and height, for the page's tests.
  std::vector<uint32_t> picture;
};

// Made once and never destroyed: the page redraws the held end screen when
// its size changes, after the program has returned.
Canvas& TheCanvas() {
  static Canvas* canvas = new Canvas;
  return *canvas;
}

}  // namespace

EM_JS(void, JsCanvasSize, (int* size), {
  var shown = Module['web']['canvasSize']();
  HEAP32[size >> 2] = shown[0];
  HEAP32[(size >> 2) + 1] = shown[1];
});

EM_JS(void, JsShowPicture, (const uint32_t* pixels, int width, int height, int top, int bottom, int frame), {
  Module['web']['show'](new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height,
                        top, bottom, frame);
});

namespace {

void Draw(Canvas& canvas, bool all) {
  int size[2];
  JsCanvasSize(size);
  if (size[0] != canvas.width || size[1] != canvas.height) {
    canvas.width = size[0] > 0 ? size[0] : 0;
    canvas.height = size[1] > 0 ? size[1] : 0;
    canvas.pixels.assign(static_cast<size_t>(canvas.width) * static_cast<size_t>(canvas.height), 0);
    all = true;
  }
  int band[2] = {0, 0};
  PictureSource& source = canvas.source;
  if (source.Refresh(canvas.cursor, all) && !canvas.pixels.empty())
    SoftScale(&canvas.scaler, source.indices(), source.width(), source.height(), source.table(),
              source.changedRows(), canvas.pixels.data(), canvas.width, canvas.height, canvas.width,
              band);
  JsShowPicture(canvas.pixels.data(), canvas.width, canvas.height, band[0], band[1],
                static_cast<int>(canvas.frame));
}

}  // namespace

void DrawCanvas(bool cursorVisible, long frame) {
  Canvas& canvas = TheCanvas();
  canvas.cursor = cursorVisible;
  canvas.frame = frame;
  Draw(canvas, false);
}

// The canvas changed size or lost its content: the whole picture again.
extern "C" EMSCRIPTEN_KEEPALIVE void WebRedraw() { Draw(TheCanvas(), true); }

// The picture as last drawn, at its own size: width, height, then the
// pixels in ImageData's byte order.
extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t* WebPicture() {
  Canvas& canvas = TheCanvas();
  const PictureSource& source = canvas.source;
  const int width = source.width();
  const int height = source.height();
  canvas.picture.resize(2 + static_cast<size_t>(width) * static_cast<size_t>(height));
  canvas.picture[0] = static_cast<uint32_t>(width);
  canvas.picture[1] = static_cast<uint32_t>(height);
  ConvertToArgb(source.indices(), width, height, source.table(), canvas.picture.data() + 2, width);
  return canvas.picture.data();
}
