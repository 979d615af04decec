// The windowed host: the machine shown in an SDL2 window, keys from SDL's
// key events, time from the real clock.
//
// The picture (320x200, or the 640x400 text page) is palette indices; a
// 256-entry colour table turns them into pixels. It is scaled by nearest
// neighbour up to the integer multiple that covers the output rectangle,
// then linearly down into it, so every pixel row keeps the same height.
// With a graphics card this runs on the renderer (a streaming texture, an
// integer-scaled render target, one linear copy). On a software rasteriser
// (Xvfb, a VM without a GPU) the same scaling is computed directly into the
// window's surface, which costs a fraction of the rasteriser's time. An
// explicit SDL_RENDER_DRIVER always takes the renderer.
//
// A --keys script applies its events by real elapsed time since the window
// opened (one frame time is 1/70 s, as in the headless host).
#include "host_window.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio.h"
#include "host_support.h"
#include "key_names.h"
#include "key_script.h"
#include "machine_state.h"
#include "options.h"
#include "png_writer.h"
#include "recorder.h"
#include "text_render.h"


namespace {

constexpr int kGraphicsWidth = 320;
constexpr int kGraphicsHeight = 200;
// A loop that polls the port this often without presenting is waiting for a
// key: from then on each poll sleeps a millisecond instead of spinning.
constexpr int kIdlePolls = 4;
// The reader writes 256 palette entries per fade step; draw at most this
// often for such writes.
constexpr int kRedrawGapMicroseconds = 5000;
// The VGA cursor blinks every 8 frames of its 70 Hz refresh.
constexpr int kCursorBlinkFrames = 8;
constexpr int kBlinkRate = 70;
constexpr int kDefaultTextureLimit = 16384;

uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  // Two 8-bit lanes at a time, rounded; 255 * 256 + 128 still fits a
  // lane's 16 bits.
  const uint32_t low =
      (((a & 0x00FF00FFu) * (256 - weight) + (b & 0x00FF00FFu) * weight + 0x00800080u) >> 8) &
      0x00FF00FFu;
  const uint32_t high = (((a >> 8) & 0x00FF00FFu) * (256 - weight) +
                         ((b >> 8) & 0x00FF00FFu) * weight + 0x00800080u) &
                        0xFF00FF00u;
  return low | high;
}

}  // namespace

// ---------------------------------------------------------------------------
// Picture arithmetic (free of SDL, so that tests and benchmarks reach it).

// The picture's rectangle {x, y, w, h} in an output of outWidth x outHeight:
// as large as fits with the shown aspect (4:3, or the source's own with
// square pixels), centred.
void FitPicture(int outWidth, int outHeight, int sourceWidth, int sourceHeight, bool squareAspect,
                int rect[4]) {
  const int64_t aspectW = squareAspect ? sourceWidth : 4;
  const int64_t aspectH = squareAspect ? sourceHeight : 3;
  int64_t w = outWidth > 0 ? outWidth : 0;
  int64_t h = (w * aspectH + aspectW / 2) / aspectW;
  if (h > outHeight) {
    h = outHeight > 0 ? outHeight : 0;
    w = (h * aspectW + aspectH / 2) / aspectH;
  }
  rect[0] = static_cast<int>((outWidth - w) / 2);
  rect[1] = static_cast<int>((outHeight - h) / 2);
  rect[2] = static_cast<int>(w);
  rect[3] = static_cast<int>(h);
}

// The integer factor of the nearest-neighbour step: the smallest multiple
// of `source` that covers `output`, within a texture limit.
int CoverFactor(int output, int source, int limit) {
  int factor = (output + source - 1) / source;
  if (factor > limit / source) factor = limit / source;
  return factor < 1 ? 1 : factor;
}

// The colour of each palette entry as a 32-bit pixel with its red, green
// and blue bytes at the given shifts and `alpha` set.
void BuildColourTable(const uint8_t* palette768, uint32_t* table, int redShift, int greenShift,
                      int blueShift, uint32_t alpha) {
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = palette768 + i * 3;
    table[i] = alpha | static_cast<uint32_t>(ExpandDac(c[0] & 63)) << redShift |
               static_cast<uint32_t>(ExpandDac(c[1] & 63)) << greenShift |
               static_cast<uint32_t>(ExpandDac(c[2] & 63)) << blueShift;
  }
}

void BuildArgbTable(const uint8_t* palette768, uint32_t* table) {
  BuildColourTable(palette768, table, 16, 8, 0, 0xFF000000u);
}

void ConvertToArgb(const uint8_t* indices, int width, int height, const uint32_t* table,
                   uint32_t* out, int outPitchPixels) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = indices + y * width;
    uint32_t* row = out + y * outPitchPixels;
    for (int x = 0; x < width; ++x) row[x] = table[in[x]];
  }
}

// The scaling computed on the processor, with the result the renderer
// gives: for each output pixel the two neighbouring pixels of the
// integer-scaled picture that a linear filter reads, and their weight.
struct SoftScaler {
  struct Axis {
    int source = 0;
    int output = 0;
    std::vector<uint16_t> first;
    std::vector<uint16_t> second;
    std::vector<uint16_t> weight;  // of `second`, in 256ths
  };
  Axis columns;
  Axis rows;
  std::vector<uint32_t> rowBuffer[2];
  int bufferedRow[2] = {-1, -1};
};

namespace {

void BuildAxis(SoftScaler::Axis& axis, int source, int output) {
  if (axis.source == source && axis.output == output) return;
  axis.source = source;
  axis.output = output;
  axis.first.resize(static_cast<size_t>(output));
  axis.second.resize(static_cast<size_t>(output));
  axis.weight.resize(static_cast<size_t>(output));
  const int64_t factor = CoverFactor(output, source, 1 << 30);
  const int64_t scaled = source * factor;
  for (int i = 0; i < output; ++i) {
    // Centre of output pixel i in scaled pixels, minus half a pixel:
    // ((2i + 1) * scaled - output) / (2 * output).
    const int64_t numerator = (2 * i + 1) * scaled - output;
    const int64_t denominator = 2 * static_cast<int64_t>(output);
    int64_t at = 0;
    int64_t weight = 0;
    if (numerator > 0) {
      at = numerator / denominator;
      weight = (numerator % denominator * 256 + denominator / 2) / denominator;
    }
    if (weight == 256) {
      ++at;
      weight = 0;
    }
    const int64_t next = at + 1 < scaled ? at + 1 : scaled - 1;
    axis.first[static_cast<size_t>(i)] = static_cast<uint16_t>(at / factor);
    axis.second[static_cast<size_t>(i)] = static_cast<uint16_t>(next / factor);
    axis.weight[static_cast<size_t>(i)] =
        axis.first[static_cast<size_t>(i)] == axis.second[static_cast<size_t>(i)]
            ? 0
            : static_cast<uint16_t>(weight);
  }
}

// Source row `row` scaled across, kept for the output rows that need it.
const uint32_t* ScaledRow(SoftScaler& scaler, const uint8_t* indices, int row,
                          const uint32_t* table, int keep) {
  for (int b = 0; b < 2; ++b)
    if (scaler.bufferedRow[b] == row) return scaler.rowBuffer[b].data();
  const int b = scaler.bufferedRow[0] == keep ? 1 : 0;
  const SoftScaler::Axis& columns = scaler.columns;
  const uint8_t* in = indices + row * columns.source;
  uint32_t* out = scaler.rowBuffer[b].data();
  for (int x = 0; x < columns.output; ++x) {
    const uint32_t left = table[in[columns.first[static_cast<size_t>(x)]]];
    const uint32_t weight = columns.weight[static_cast<size_t>(x)];
    out[x] =
        weight == 0 ? left : Blend(left, table[in[columns.second[static_cast<size_t>(x)]]], weight);
  }
  scaler.bufferedRow[b] = row;
  return out;
}

}  // namespace

SoftScaler* CreateSoftScaler() { return new SoftScaler; }
void DestroySoftScaler(SoftScaler* scaler) { delete scaler; }

// Draws width x height palette indices through `table` into the
// outWidth x outHeight pixels at `out`, rows `pitchPixels` apart. With
// `changedRows` only the output rows that depend on a changed source row
// are drawn; `band` receives the first drawn row and one past the last.
// Tables and row buffers are made again only when a size changes.
void SoftScale(SoftScaler* scaler, const uint8_t* indices, int width, int height,
               const uint32_t* table, const bool* changedRows, uint32_t* out, int outWidth,
               int outHeight, int pitchPixels, int band[2]) {
  band[0] = band[1] = 0;
  if (outWidth <= 0 || outHeight <= 0) return;
  if (scaler->columns.source != width || scaler->columns.output != outWidth) {
    BuildAxis(scaler->columns, width, outWidth);
    for (auto& buffer : scaler->rowBuffer) buffer.resize(static_cast<size_t>(outWidth));
  }
  BuildAxis(scaler->rows, height, outHeight);
  scaler->bufferedRow[0] = scaler->bufferedRow[1] = -1;
  const size_t rowBytes = static_cast<size_t>(outWidth) * sizeof(uint32_t);
  band[0] = outHeight;
  for (int y = 0; y < outHeight; ++y) {
    const int first = scaler->rows.first[static_cast<size_t>(y)];
    const int second = scaler->rows.second[static_cast<size_t>(y)];
    const uint32_t weight = scaler->rows.weight[static_cast<size_t>(y)];
    if (changedRows != nullptr && !changedRows[first] && (weight == 0 || !changedRows[second]))
      continue;
    if (band[0] > y) band[0] = y;
    band[1] = y + 1;
    uint32_t* target = out + static_cast<ptrdiff_t>(y) * pitchPixels;
    if (weight == 0) {
      std::memcpy(target, ScaledRow(*scaler, indices, first, table, -1), rowBytes);
    } else {
      const uint32_t* upper = ScaledRow(*scaler, indices, first, table, second);
      const uint32_t* lower = ScaledRow(*scaler, indices, second, table, first);
      for (int x = 0; x < outWidth; ++x) target[x] = Blend(upper[x], lower[x], weight);
    }
  }
  if (band[1] == 0) band[0] = 0;
}

// The F12 picture in RGB, aspect-corrected with whole pixels where it can
// be: graphics 1600x1200, each pixel 5x6 (5x5 with square pixels); text
// 1280x960, each pixel 2 wide and 2 or 3 tall (1280x800, 2x2, square).
// `rgb` holds at least kScreenshotBytes.
constexpr int kScreenshotBytes = 1600 * 1200 * 3;
void ComposeScreenshot(uint8_t* rgb, int* width, int* height) {
  static uint32_t table[256];
  static uint8_t textIndices[kTextPixelWidth * kTextPixelHeight];
  BuildArgbTable(Machine.palette, table);
  const bool square = HostOptions.squareAspect;
  const uint8_t* source = ScreenMemory;
  int sourceWidth = kGraphicsWidth;
  int sourceHeight = kGraphicsHeight;
  if (Machine.mode == kTextMode) {
    RenderTextIndices(textIndices, false);
    source = textIndices;
    sourceWidth = kTextPixelWidth;
    sourceHeight = kTextPixelHeight;
    *width = kTextPixelWidth * 2;
    *height = square ? kTextPixelHeight * 2 : 960;
  } else {
    *width = kGraphicsWidth * 5;
    *height = kGraphicsHeight * (square ? 5 : 6);
  }
  for (int y = 0; y < *height; ++y) {
    const uint8_t* in = source + (y * sourceHeight / *height) * sourceWidth;
    uint8_t* out = rgb + static_cast<size_t>(y) * static_cast<size_t>(*width) * 3;
    for (int x = 0; x < *width; ++x) {
      const uint32_t c = table[in[x * sourceWidth / *width]];
      out[x * 3 + 0] = static_cast<uint8_t>(c >> 16);
      out[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
      out[x * 3 + 2] = static_cast<uint8_t>(c);
    }
  }
}

// The start size of the window: `scale` times the picture at its shown
// aspect, or with scale 0 the largest multiple within 90% of the desktop.
void StartWindowSize(int scale, bool squareAspect, int desktopWidth, int desktopHeight, int* width,
                     int* height) {
  const int unitHeight = squareAspect ? kGraphicsHeight : 240;
  if (scale <= 0) {
    scale = 1;
    while (kGraphicsWidth * (scale + 1) * 10 <= desktopWidth * 9 &&
           unitHeight * (scale + 1) * 10 <= desktopHeight * 9)
      ++scale;
  }
  *width = kGraphicsWidth * scale;
  *height = unitHeight * scale;
}

namespace {

// ---------------------------------------------------------------------------
// What both drawing paths share: the colour table, and the text page
// rendered to indices only when it (or the cursor) changed.

class ColourTable {
 public:
  void SetLayout(int redShift, int greenShift, int blueShift, uint32_t alpha) {
    redShift_ = redShift;
    greenShift_ = greenShift;
    blueShift_ = blueShift;
    alpha_ = alpha;
    valid_ = false;
  }
  // Rebuilds the table when the palette changed; returns its generation.
  unsigned Refresh() {
    if (!valid_ || std::memcmp(palette_, Machine.palette, sizeof palette_) != 0) {
      std::memcpy(palette_, Machine.palette, sizeof palette_);
      BuildColourTable(palette_, table_, redShift_, greenShift_, blueShift_, alpha_);
      valid_ = true;
      ++generation_;
    }
    return generation_;
  }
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

class TextCache {
 public:
  // Renders the page again if anything shown changed; returns whether it did.
  bool Refresh(bool cursorVisible) {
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
  const uint8_t* indices() const { return indices_; }

 private:
  uint8_t page_[kTextRows * kTextColumns * 2] = {};
  bool valid_ = false;
  bool cursor_ = false;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  uint8_t indices_[kTextPixelWidth * kTextPixelHeight] = {};
};

// ---------------------------------------------------------------------------
// The renderer path: streaming texture, integer-scaled target, linear copy.

class TextureView {
 public:
  bool Open(SDL_Renderer* renderer) {
    renderer_ = renderer;
    SDL_RendererInfo info;
    limitWidth_ = limitHeight_ = kDefaultTextureLimit;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
      if (info.max_texture_width > 0) limitWidth_ = info.max_texture_width;
      if (info.max_texture_height > 0) limitHeight_ = info.max_texture_height;
    }
    graphics_ = MakeSource(kGraphicsWidth, kGraphicsHeight);
    textTexture_ = MakeSource(kTextPixelWidth, kTextPixelHeight);
    textUploaded_ = false;
    return graphics_ != nullptr && textTexture_ != nullptr;
  }

  void Close() {
    ForgetScaled();
    if (graphics_ != nullptr) SDL_DestroyTexture(graphics_);
    if (textTexture_ != nullptr) SDL_DestroyTexture(textTexture_);
    graphics_ = textTexture_ = nullptr;
  }

  // The render target lost its content (or the output changed size).
  void ForgetScaled() {
    if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
    scaled_ = nullptr;
    scaledWidth_ = scaledHeight_ = 0;
  }

  // The renderer lost every texture.
  void Recreate() {
    Close();
    Open(renderer_);
  }

  void Draw(bool cursorVisible) {
    const unsigned generation = colours_.Refresh();
    SDL_Texture* source;
    int sourceWidth;
    int sourceHeight;
    if (Machine.mode == kTextMode) {
      if (page_.Refresh(cursorVisible) || !textUploaded_ || textGeneration_ != generation) {
        textUploaded_ = Upload(textTexture_, page_.indices(), kTextPixelWidth, kTextPixelHeight);
        textGeneration_ = generation;
      }
      source = textTexture_;
      sourceWidth = kTextPixelWidth;
      sourceHeight = kTextPixelHeight;
    } else {
      Upload(graphics_, ScreenMemory, kGraphicsWidth, kGraphicsHeight);
      source = graphics_;
      sourceWidth = kGraphicsWidth;
      sourceHeight = kGraphicsHeight;
    }
    int outWidth = 0;
    int outHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight);
    int rect[4];
    FitPicture(outWidth, outHeight, sourceWidth, sourceHeight, HostOptions.squareAspect, rect);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (source != nullptr && rect[2] > 0 && rect[3] > 0) {
      const SDL_Rect dest{rect[0], rect[1], rect[2], rect[3]};
      const int scaledWidth = sourceWidth * CoverFactor(rect[2], sourceWidth, limitWidth_);
      const int scaledHeight = sourceHeight * CoverFactor(rect[3], sourceHeight, limitHeight_);
      SDL_Texture* scaled = nullptr;
      if (scaledWidth != rect[2] || scaledHeight != rect[3])
        scaled = Scaled(scaledWidth, scaledHeight);
      if (scaled != nullptr && SDL_SetRenderTarget(renderer_, scaled) == 0) {
        SDL_RenderCopy(renderer_, source, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderCopy(renderer_, scaled, nullptr, &dest);
      } else {
        SDL_RenderCopy(renderer_, source, nullptr, &dest);
      }
    }
    SDL_RenderPresent(renderer_);
  }

 private:
  SDL_Texture* MakeSource(int width, int height) {
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture != nullptr) {
      SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    }
    return texture;
  }

  bool Upload(SDL_Texture* texture, const uint8_t* indices, int width, int height) {
    void* pixels = nullptr;
    int pitch = 0;
    if (texture == nullptr || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
    ConvertToArgb(indices, width, height, colours_.table(), static_cast<uint32_t*>(pixels),
                  pitch / 4);
    SDL_UnlockTexture(texture);
    return true;
  }

  // The integer-scaled render target, made again only when its size changes.
  SDL_Texture* Scaled(int width, int height) {
    if (scaled_ != nullptr && scaledWidth_ == width && scaledHeight_ == height) return scaled_;
    ForgetScaled();
    if (!SDL_RenderTargetSupported(renderer_)) return nullptr;
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                width, height);
    if (scaled_ == nullptr) return nullptr;
    SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(scaled_, SDL_BLENDMODE_NONE);
    scaledWidth_ = width;
    scaledHeight_ = height;
    return scaled_;
  }

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* graphics_ = nullptr;     // 320x200, streaming
  SDL_Texture* textTexture_ = nullptr;  // 640x400, streaming
  SDL_Texture* scaled_ = nullptr;       // the integer multiple, a render target
  int scaledWidth_ = 0;
  int scaledHeight_ = 0;
  int limitWidth_ = kDefaultTextureLimit;
  int limitHeight_ = kDefaultTextureLimit;
  ColourTable colours_;
  TextCache page_;
  bool textUploaded_ = false;
  unsigned textGeneration_ = 0;
};

// ---------------------------------------------------------------------------
// The processor path: the scaled picture computed straight into the
// window's surface, sent to the display as it is.

class SurfaceView {
 public:
  // False when the window has no surface with 32-bit pixels of 8-bit
  // channels.
  bool Open(SDL_Window* window) {
    window_ = window;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    return surface != nullptr && Usable(surface);
  }

  void Draw(bool cursorVisible) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || !Usable(surface)) return;
    const unsigned generation = colours_.Refresh();
    const bool text = Machine.mode == kTextMode;
    const uint8_t* source = ScreenMemory;
    int sourceWidth = kGraphicsWidth;
    int sourceHeight = kGraphicsHeight;
    bool pageChanged = false;
    if (text) {
      pageChanged = page_.Refresh(cursorVisible);
      source = page_.indices();
      sourceWidth = kTextPixelWidth;
      sourceHeight = kTextPixelHeight;
    }
    int rect[4];
    FitPicture(surface->w, surface->h, sourceWidth, sourceHeight, HostOptions.squareAspect, rect);
    // A new surface, or the picture moved: the bars need black once.
    const bool fresh = surface != surface_ || surface->w != surfaceWidth_ ||
                       surface->h != surfaceHeight_ || std::memcmp(rect, rect_, sizeof rect_) != 0;
    // Only rows that changed since the last drawing are drawn again.
    const bool all = fresh || generation != drawnGeneration_ || text != drawnText_;
    if (text) {
      if (!all && !pageChanged) return;
      std::fill(changedRows_, changedRows_ + kTextPixelHeight, true);
    } else {
      for (int row = 0; row < kGraphicsHeight; ++row) {
        const uint8_t* now = ScreenMemory + row * kGraphicsWidth;
        uint8_t* shown = shown_ + row * kGraphicsWidth;
        changedRows_[row] = all || std::memcmp(now, shown, kGraphicsWidth) != 0;
        if (changedRows_[row]) std::memcpy(shown, now, kGraphicsWidth);
      }
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    if (fresh) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    const int pitch = surface->pitch / 4;
    uint32_t* pixels = static_cast<uint32_t*>(surface->pixels) + rect[1] * pitch + rect[0];
    int band[2];
    SoftScale(&scaler_, source, sourceWidth, sourceHeight, colours_.table(), changedRows_, pixels,
              rect[2], rect[3], pitch, band);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (fresh) {
      SDL_UpdateWindowSurface(window_);
    } else if (band[1] > band[0]) {
      const SDL_Rect changed{rect[0], rect[1] + band[0], rect[2], band[1] - band[0]};
      SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
    }
    surface_ = surface;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    std::memcpy(rect_, rect, sizeof rect_);
    drawnGeneration_ = generation;
    drawnText_ = text;
  }

 private:
  bool Usable(SDL_Surface* surface) {
    const SDL_PixelFormat* format = surface->format;
    if (format->BytesPerPixel != 4 || format->Rloss != 0 || format->Gloss != 0 ||
        format->Bloss != 0)
      return false;
    if (format->format != layout_) {
      colours_.SetLayout(format->Rshift, format->Gshift, format->Bshift, format->Amask);
      layout_ = format->format;
    }
    return true;
  }

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the one last drawn into (SDL owns it)
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  int rect_[4] = {};
  Uint32 layout_ = SDL_PIXELFORMAT_UNKNOWN;
  ColourTable colours_;
  unsigned drawnGeneration_ = 0;
  bool drawnText_ = false;
  uint8_t shown_[kScreenBytes] = {};  // the graphics screen as last drawn
  bool changedRows_[kTextPixelHeight] = {};
  TextCache page_;
  SoftScaler scaler_;
};

// Whether the renderer draws on the processor (Mesa's llvmpipe under Xvfb,
// SDL's own software renderer).
bool SoftwareRasteriser(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (std::strcmp(info.name, "software") == 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString != nullptr ? getString(0x1F01) : nullptr;  // GL_RENDERER
  if (name == nullptr) return false;
  std::string lower;
  for (const unsigned char* p = name; *p != 0; ++p) lower += static_cast<char>(std::tolower(*p));
  return lower.find("llvmpipe") != std::string::npos ||
         lower.find("softpipe") != std::string::npos ||
         lower.find("software") != std::string::npos || lower.find("swrast") != std::string::npos;
}

// ---------------------------------------------------------------------------
// Keys: SDL scancodes (key positions) to the PC's set-1 make codes.

enum class KeyKind : uint8_t {
  Shift,     // modifiers and lock keys: no keystroke
  Text,      // the keystroke comes with SDL's text input
  Keypad,    // text with Num Lock on, else a cursor key
  Fixed,     // a keystroke with a fixed character code
  Extended,  // a keystroke with character code 0
};

struct PcKey {
  SDL_Scancode sdl;
  uint8_t scanCode;
  KeyKind kind;
  uint8_t character;
};

constexpr PcKey kPcKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, KeyKind::Fixed, 27},
    {SDL_SCANCODE_1, 0x02, KeyKind::Text, 0},
    {SDL_SCANCODE_2, 0x03, KeyKind::Text, 0},
    {SDL_SCANCODE_3, 0x04, KeyKind::Text, 0},
    {SDL_SCANCODE_4, 0x05, KeyKind::Text, 0},
    {SDL_SCANCODE_5, 0x06, KeyKind::Text, 0},
    {SDL_SCANCODE_6, 0x07, KeyKind::Text, 0},
    {SDL_SCANCODE_7, 0x08, KeyKind::Text, 0},
    {SDL_SCANCODE_8, 0x09, KeyKind::Text, 0},
    {SDL_SCANCODE_9, 0x0A, KeyKind::Text, 0},
    {SDL_SCANCODE_0, 0x0B, KeyKind::Text, 0},
    {SDL_SCANCODE_MINUS, 0x0C, KeyKind::Text, 0},
    {SDL_SCANCODE_EQUALS, 0x0D, KeyKind::Text, 0},
    {SDL_SCANCODE_BACKSPACE, 0x0E, KeyKind::Fixed, 8},
    {SDL_SCANCODE_TAB, 0x0F, KeyKind::Fixed, 9},
    {SDL_SCANCODE_Q, 0x10, KeyKind::Text, 0},
    {SDL_SCANCODE_W, 0x11, KeyKind::Text, 0},
    {SDL_SCANCODE_E, 0x12, KeyKind::Text, 0},
    {SDL_SCANCODE_R, 0x13, KeyKind::Text, 0},
    {SDL_SCANCODE_T, 0x14, KeyKind::Text, 0},
    {SDL_SCANCODE_Y, 0x15, KeyKind::Text, 0},
    {SDL_SCANCODE_U, 0x16, KeyKind::Text, 0},
    {SDL_SCANCODE_I, 0x17, KeyKind::Text, 0},
    {SDL_SCANCODE_O, 0x18, KeyKind::Text, 0},
    {SDL_SCANCODE_P, 0x19, KeyKind::Text, 0},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, KeyKind::Text, 0},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, KeyKind::Text, 0},
    {SDL_SCANCODE_RETURN, 0x1C, KeyKind::Fixed, 13},
    {SDL_SCANCODE_LCTRL, 0x1D, KeyKind::Shift, 0},
    {SDL_SCANCODE_A, 0x1E, KeyKind::Text, 0},
    {SDL_SCANCODE_S, 0x1F, KeyKind::Text, 0},
    {SDL_SCANCODE_D, 0x20, KeyKind::Text, 0},
    {SDL_SCANCODE_F, 0x21, KeyKind::Text, 0},
    {SDL_SCANCODE_G, 0x22, KeyKind::Text, 0},
    {SDL_SCANCODE_H, 0x23, KeyKind::Text, 0},
    {SDL_SCANCODE_J, 0x24, KeyKind::Text, 0},
    {SDL_SCANCODE_K, 0x25, KeyKind::Text, 0},
    {SDL_SCANCODE_L, 0x26, KeyKind::Text, 0},
    {SDL_SCANCODE_SEMICOLON, 0x27, KeyKind::Text, 0},
    {SDL_SCANCODE_APOSTROPHE, 0x28, KeyKind::Text, 0},
    {SDL_SCANCODE_GRAVE, 0x29, KeyKind::Text, 0},
    {SDL_SCANCODE_LSHIFT, 0x2A, KeyKind::Shift, 0},
    {SDL_SCANCODE_BACKSLASH, 0x2B, KeyKind::Text, 0},
    {SDL_SCANCODE_Z, 0x2C, KeyKind::Text, 0},
    {SDL_SCANCODE_X, 0x2D, KeyKind::Text, 0},
    {SDL_SCANCODE_C, 0x2E, KeyKind::Text, 0},
    {SDL_SCANCODE_V, 0x2F, KeyKind::Text, 0},
    {SDL_SCANCODE_B, 0x30, KeyKind::Text, 0},
    {SDL_SCANCODE_N, 0x31, KeyKind::Text, 0},
    {SDL_SCANCODE_M, 0x32, KeyKind::Text, 0},
    {SDL_SCANCODE_COMMA, 0x33, KeyKind::Text, 0},
    {SDL_SCANCODE_PERIOD, 0x34, KeyKind::Text, 0},
    {SDL_SCANCODE_SLASH, 0x35, KeyKind::Text, 0},
    {SDL_SCANCODE_RSHIFT, 0x36, KeyKind::Shift, 0},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, KeyKind::Text, 0},
    {SDL_SCANCODE_LALT, 0x38, KeyKind::Shift, 0},
    {SDL_SCANCODE_SPACE, 0x39, KeyKind::Text, 0},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, KeyKind::Shift, 0},
    {SDL_SCANCODE_F1, 0x3B, KeyKind::Extended, 0},
    {SDL_SCANCODE_F2, 0x3C, KeyKind::Extended, 0},
    {SDL_SCANCODE_F3, 0x3D, KeyKind::Extended, 0},
    {SDL_SCANCODE_F4, 0x3E, KeyKind::Extended, 0},
    {SDL_SCANCODE_F5, 0x3F, KeyKind::Extended, 0},
    {SDL_SCANCODE_F6, 0x40, KeyKind::Extended, 0},
    {SDL_SCANCODE_F7, 0x41, KeyKind::Extended, 0},
    {SDL_SCANCODE_F8, 0x42, KeyKind::Extended, 0},
    {SDL_SCANCODE_F9, 0x43, KeyKind::Extended, 0},
    {SDL_SCANCODE_F10, 0x44, KeyKind::Extended, 0},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, KeyKind::Shift, 0},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, KeyKind::Shift, 0},
    {SDL_SCANCODE_KP_7, 0x47, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_8, 0x48, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_9, 0x49, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_MINUS, 0x4A, KeyKind::Text, 0},
    {SDL_SCANCODE_KP_4, 0x4B, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_5, 0x4C, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_6, 0x4D, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_PLUS, 0x4E, KeyKind::Text, 0},
    {SDL_SCANCODE_KP_1, 0x4F, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_2, 0x50, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_3, 0x51, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_0, 0x52, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_PERIOD, 0x53, KeyKind::Keypad, 0},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, KeyKind::Text, 0},
    {SDL_SCANCODE_F11, 0x57, KeyKind::Extended, 0},
    {SDL_SCANCODE_F12, 0x58, KeyKind::Extended, 0},
    // The grey keys send 0xE0 first; the byte left at the port is the same
    // as that of the keypad key in their place.
    {SDL_SCANCODE_KP_ENTER, 0x1C, KeyKind::Fixed, 13},
    {SDL_SCANCODE_RCTRL, 0x1D, KeyKind::Shift, 0},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, KeyKind::Text, 0},
    {SDL_SCANCODE_RALT, 0x38, KeyKind::Shift, 0},
    {SDL_SCANCODE_HOME, 0x47, KeyKind::Extended, 0},
    {SDL_SCANCODE_UP, 0x48, KeyKind::Extended, 0},
    {SDL_SCANCODE_PAGEUP, 0x49, KeyKind::Extended, 0},
    {SDL_SCANCODE_LEFT, 0x4B, KeyKind::Extended, 0},
    {SDL_SCANCODE_RIGHT, 0x4D, KeyKind::Extended, 0},
    {SDL_SCANCODE_END, 0x4F, KeyKind::Extended, 0},
    {SDL_SCANCODE_DOWN, 0x50, KeyKind::Extended, 0},
    {SDL_SCANCODE_PAGEDOWN, 0x51, KeyKind::Extended, 0},
    {SDL_SCANCODE_INSERT, 0x52, KeyKind::Extended, 0},
    {SDL_SCANCODE_DELETE, 0x53, KeyKind::Extended, 0},
    {SDL_SCANCODE_LGUI, 0x5B, KeyKind::Shift, 0},
    {SDL_SCANCODE_RGUI, 0x5C, KeyKind::Shift, 0},
    {SDL_SCANCODE_APPLICATION, 0x5D, KeyKind::Shift, 0},
};

const PcKey* FindPcKey(SDL_Scancode code) {
  static const PcKey* byScancode[SDL_NUM_SCANCODES] = {};
  static bool built = false;
  if (!built) {
    for (const PcKey& key : kPcKeys) byScancode[key.sdl] = &key;
    built = true;
  }
  return code >= 0 && code < SDL_NUM_SCANCODES ? byScancode[code] : nullptr;
}

// ---------------------------------------------------------------------------

uint8_t ScreenshotPixels[kScreenshotBytes];

class WindowHost final : public Host {
 public:
  explicit WindowHost(const ProgramSpec& spec) : spec_(spec) {}
  ~WindowHost() override { Close(); }

  bool Open(std::string& error) {
    if (!HostOptions.keysPath.empty()) {
      std::vector<ScriptEvent> events;
      if (!LoadKeyScript(HostOptions.keysPath, events, error)) return false;
      script_.Load(std::move(events));
      scripted_ = true;
    }
    if (!HostOptions.tracePath.empty() || !HostOptions.shotList.empty() ||
        !HostOptions.dumpPath.empty()) {
      if (!StartRecorder(spec_, error)) return false;
      recording_ = true;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C is the program's to handle
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");        // paced by our own timer
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Without X or Wayland SDL would only probe (and print) its way to an
    // invisible driver; say so at once. SDL_VIDEODRIVER still picks any.
    const bool x11 = std::getenv("DISPLAY") != nullptr;
    const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
      if (!x11 && !wayland) {
        error = "no display available (neither DISPLAY nor WAYLAND_DISPLAY is set); try --headless";
        return false;
      }
      if (x11 != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      error = std::string("no display available (SDL: ") + SDL_GetError() + "); try --headless";
      return false;
    }
    sdlStarted_ = true;
    // SDL falls back to its invisible drivers when nothing else opens; only
    // an explicit SDL_VIDEODRIVER may choose them.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
      error = "no display available (SDL found only its \"" + std::string(driver) +
              "\" driver); try --headless";
      return false;
    }
    SDL_Rect desktop{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &desktop);
    StartWindowSize(HostOptions.scale, HostOptions.squareAspect, desktop.w, desktop.h,
                    &windowWidth_, &windowHeight_);
    if (!OpenWindow()) {
      error = std::string("cannot open a window (SDL: ") + SDL_GetError() + "); try --headless";
      return false;
    }
    // A software rasteriser spends far more on the scaling than the
    // processor path does; it gives way unless chosen by name.
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (std::getenv("SDL_RENDER_DRIVER") == nullptr &&
        (renderer_ == nullptr || SoftwareRasteriser(renderer_))) {
      if (renderer_ != nullptr) {  // a window that had a renderer keeps its GL ways
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (!OpenWindow()) {
          error = std::string("cannot open a window (SDL: ") + SDL_GetError() + "); try --headless";
          return false;
        }
      }
      // X11 then sends the surface itself instead of drawing it with GL.
      const char* current = SDL_GetCurrentVideoDriver();
      if (current != nullptr && std::strcmp(current, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      surfacePath_ = surfaces_.Open(window_);
    }
    if (!surfacePath_ && renderer_ == nullptr)
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!surfacePath_ && (renderer_ == nullptr || !textures_.Open(renderer_))) {
      error = std::string("cannot draw in the window (SDL: ") + SDL_GetError() + ")";
      return false;
    }
    SDL_ShowWindow(window_);
    if (HostOptions.fullscreen) SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();

    frequency_ = SDL_GetPerformanceFrequency();
    period_ = HostOptions.fps > 0 ? frequency_ / static_cast<uint64_t>(HostOptions.fps) : 0;
    gap_ = frequency_ * kRedrawGapMicroseconds / 1000000;

    if (!HostOptions.mute) StartAudioDevice();
    start_ = Now();
    Show();
    return true;
  }

  void OnPresent() override {
    CheckInterrupt();
    idlePolls_ = 0;
    Pace();
    Show();
    ++frames_;
    if (recording_) RecordFrame(frames_);
    if (HostOptions.maxFrames != 0 && frames_ >= HostOptions.maxFrames) {
      closed_ = true;
      EndProgram(0);
    }
    Pump(true);
    ApplyScript();
  }

  void OnDisplayChange() override {
    CheckInterrupt();
    dirty_ = true;
    if (Now() - lastShow_ >= gap_) Show();
  }

  void OnPoll() override {
    CheckInterrupt();
    const bool idle = ++idlePolls_ > kIdlePolls;
    if (idle) SleepFor(frequency_ / 1000);
    Pump(idle);
    ApplyScript();
    ShowIfDue();
  }

  void WaitForKeystroke() override {
    CheckInterrupt();
    idlePolls_ = 0;
    if (dirty_) Show();
    while (Machine.typeAheadCount == 0) {
      Pump(true);
      ApplyScript();
      CheckInterrupt();
      ShowIfDue();
      if (Machine.typeAheadCount != 0) break;
      SDL_WaitEventTimeout(nullptr, WakeAfter(Now() + frequency_ / 20));
    }
  }

  void Wait(uint16_t ms) override {
    CheckInterrupt();
    idlePolls_ = 0;
    const uint64_t deadline = Now() + frequency_ * ms / 1000;
    if (dirty_) Show();
    for (;;) {
      Pump(true);
      ApplyScript();
      CheckInterrupt();
      ShowIfDue();
      const uint64_t now = Now();
      if (now >= deadline) break;
      if (deadline - now > 2 * frequency_ / 1000) {
        SDL_WaitEventTimeout(nullptr, WakeAfter(deadline - frequency_ / 1000));
      } else {
        SleepFor(deadline - now);
      }
    }
  }

  void Finish(int status) override {
    if (recording_) FinishRecorder(frames_, status);
    recording_ = false;
    ShutdownAudio();
    if (window_ != nullptr && !closed_ && status != 130 && !HostOptions.noHold &&
        Machine.mode == kTextMode && !PageBlank())
      Hold();
    Close();
  }

 private:
  uint64_t Now() const { return SDL_GetPerformanceCounter(); }

  static void SleepFor(uint64_t counts) {
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    std::this_thread::sleep_for(std::chrono::nanoseconds(static_cast<int64_t>(
        counts / frequency * 1000000000 + counts % frequency * 1000000000 / frequency)));
  }

  // Milliseconds for SDL_WaitEventTimeout: until `until`, but wake for the
  // next cursor blink and the next scripted key.
  int WakeAfter(uint64_t until) const {
    const uint64_t now = Now();
    if (Machine.mode == kTextMode) {
      const uint64_t blink = frequency_ * kCursorBlinkFrames / kBlinkRate;
      const uint64_t next = now + blink - (now - start_) % blink;
      if (next < until) until = next;
    }
    if (scripted_ && !script_.Exhausted()) {
      const uint64_t event = start_ + script_.NextTime() * frequency_ / (kTicksPerFrame * 70);
      if (event < until) until = event;
    }
    if (until <= now) return 0;
    const uint64_t ms = (until - now) * 1000 / frequency_;
    return ms > 50 ? 50 : static_cast<int>(ms) + 1;
  }

  // Frames follow each other at the set rate, measured from the previous
  // frame's time; after a long stall the schedule starts afresh.
  void Pace() {
    if (period_ == 0) return;
    const uint64_t now = Now();
    if (nextFrame_ == 0 || now > nextFrame_ + 4 * period_) {
      nextFrame_ = now;
    } else if (now < nextFrame_) {
      SleepFor(nextFrame_ - now);
    }
    nextFrame_ += period_;
  }

  bool CursorOn() const {
    if (Machine.mode != kTextMode) return false;
    const uint64_t frame = (Now() - start_) * kBlinkRate / frequency_;
    return (frame / kCursorBlinkFrames) % 2 == 0;
  }

  bool OpenWindow() {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (HostOptions.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(spec_.name, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               windowWidth_, windowHeight_, flags);
    return window_ != nullptr;
  }

  void Show() {
    if (window_ == nullptr) return;
    const bool cursor = CursorOn();
    if (surfacePath_)
      surfaces_.Draw(cursor);
    else
      textures_.Draw(cursor);
    shownCursor_ = cursor;
    lastShow_ = Now();
    dirty_ = false;
  }

  void ShowIfDue() {
    if ((dirty_ && Now() - lastShow_ >= gap_) || CursorOn() != shownCursor_) Show();
  }

  // Returns how many scripted events were applied.
  int ApplyScript() {
    if (!scripted_ || script_.Exhausted()) return 0;
    const uint64_t elapsed = Now() - start_;
    // The script's clock counts 70000 ticks a second.
    const uint64_t ticks = elapsed / frequency_ * 70000 + elapsed % frequency_ * 70000 / frequency_;
    return script_.ApplyUntil(ticks);
  }

  // Takes in the window's events. A key that goes down and up within one
  // batch stays down at the port until the next frame (or until the program
  // has polled a while), so that a quick tap is seen by a polling loop.
  void Pump(bool releaseDeferred) {
    if (hasDeferred_) {
      if (!releaseDeferred) return;
      hasDeferred_ = false;
      Handle(deferred_);
    }
    ++pumpNumber_;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_KEYUP && !holding_) {
        const SDL_Scancode code = event.key.keysym.scancode;
        if (code >= 0 && code < SDL_NUM_SCANCODES && held_[code] != 0 &&
            downInPump_[code] == pumpNumber_) {
          deferred_ = event;
          hasDeferred_ = true;
          return;
        }
      }
      Handle(event);
    }
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        WindowClosed();
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            WindowClosed();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            ReleaseAllKeys();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            textures_.ForgetScaled();
            dirty_ = true;
            break;
          default:
            dirty_ = true;
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
        textures_.ForgetScaled();
        dirty_ = true;
        break;
      case SDL_RENDER_DEVICE_RESET:
        if (!surfacePath_) textures_.Recreate();
        dirty_ = true;
        break;
      case SDL_KEYDOWN:
        KeyDown(event.key);
        break;
      case SDL_KEYUP:
        KeyUp(event.key);
        break;
      case SDL_TEXTINPUT:
        if (!holding_) TextInput(event.text.text);
        break;
      default:
        break;
    }
  }

  void WindowClosed() {
    closed_ = true;
    if (!holding_) EndProgram(0);
  }

  void KeyDown(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    if (code < 0 || code >= SDL_NUM_SCANCODES) return;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    // Host keys never reach the program.
    if (((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && alt) ||
        code == SDL_SCANCODE_F11) {
      if (!key.repeat) ToggleFullscreen();
      swallowed_[code] = true;
      return;
    }
    if (code == SDL_SCANCODE_F12) {
      if (!key.repeat) SaveScreenshot();
      swallowed_[code] = true;
      return;
    }
    const PcKey* pc = FindPcKey(code);
    if (holding_) {
      if (!key.repeat && (pc == nullptr || pc->kind != KeyKind::Shift)) holdOver_ = true;
      return;
    }
    if (code == SDL_SCANCODE_C && (key.keysym.mod & KMOD_CTRL) != 0) EndProgram(130);
    if (pc == nullptr) return;
    held_[code] = pc->scanCode;
    downInPump_[code] = pumpNumber_;
    textScanCode_ = 0;
    KeyKind kind = pc->kind;
    if (kind == KeyKind::Keypad)
      kind = (key.keysym.mod & KMOD_NUM) != 0 ? KeyKind::Text : KeyKind::Extended;
    switch (kind) {
      case KeyKind::Shift:
        KeyMake(pc->scanCode, false, 0);
        break;
      case KeyKind::Text:  // the keystroke follows with the text input
        KeyMake(pc->scanCode, false, 0);
        textScanCode_ = pc->scanCode;
        break;
      case KeyKind::Fixed:
        KeyMake(pc->scanCode, true, pc->character);
        break;
      default:
        KeyMake(pc->scanCode, true, 0);
        break;
    }
  }

  void KeyUp(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    if (code < 0 || code >= SDL_NUM_SCANCODES) return;
    if (swallowed_[code]) {
      swallowed_[code] = false;
      return;
    }
    if (held_[code] != 0) {
      KeyBreak(held_[code]);
      held_[code] = 0;
    }
  }

  // Printable characters become keystrokes, paired with the scan code of
  // the key that typed them.
  void TextInput(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
      const auto character = static_cast<uint8_t>(*p);
      if (character < 32 || character > 126) continue;
      uint8_t scanCode = textScanCode_;
      KeyInfo info;
      if (scanCode == 0 && LookUpCharacterKey(character, info)) scanCode = info.scanCode;
      KeyMake(scanCode, true, character);
      textScanCode_ = 0;
    }
  }

  // Focus went elsewhere: no key stays held at the port.
  void ReleaseAllKeys() {
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
      if (held_[code] != 0) KeyBreak(held_[code]);
      held_[code] = 0;
    }
    hasDeferred_ = false;
  }

  void ToggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
    textures_.ForgetScaled();
    dirty_ = true;
  }

  void SaveScreenshot() {
    char name[64];
    for (int n = 1; n <= 9999; ++n) {
      std::snprintf(name, sizeof name, "%s-screenshot-%03d.png", spec_.name, n);
      if (access(name, F_OK) != 0) break;
    }
    int width = 0;
    int height = 0;
    ComposeScreenshot(ScreenshotPixels, &width, &height);
    if (WriteRgbPng(name, ScreenshotPixels, width, height))
      std::fprintf(stderr, "%s: screenshot saved as %s\n", spec_.name, name);
    else
      std::fprintf(stderr, "%s: cannot write the screenshot %s\n", spec_.name, name);
  }

  bool PageBlank() const {
    for (int cell = 0; cell < kTextRows * kTextColumns; ++cell) {
      const uint8_t character = Machine.textPage[cell * 2];
      if (character != ' ' && character != 0) return false;
    }
    return true;
  }

  // The final page stays, cursor blinking, until a key is pressed or the
  // window is closed. Ctrl+C also ends it.
  void Hold() {
    holding_ = true;
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);  // keys of the program's last moments
    Show();
    while (!closed_ && !holdOver_) {
      try {
        CheckInterrupt();
      } catch (...) {
        break;
      }
      Pump(true);
      if (ApplyScript() > 0 && Machine.port < 0x80) break;  // a scripted key went down
      ShowIfDue();
      SDL_WaitEventTimeout(nullptr, WakeAfter(Now() + frequency_ / 20));
    }
    holding_ = false;
  }

  void Close() {
    textures_.Close();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    if (sdlStarted_) SDL_Quit();
    sdlStarted_ = false;
  }

  const ProgramSpec& spec_;
  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
  bool surfacePath_ = false;
  TextureView textures_;
  SurfaceView surfaces_;

  uint64_t frequency_ = 1;
  uint64_t start_ = 0;
  uint64_t period_ = 0;     // counts per frame, 0 unpaced
  uint64_t nextFrame_ = 0;  // when the next frame is due
  uint64_t gap_ = 0;        // least time between two redraws for display changes
  uint64_t lastShow_ = 0;
  bool dirty_ = false;
  bool shownCursor_ = false;
  long frames_ = 0;
  int idlePolls_ = 0;

  // The set-1 code each SDL key holds down at the port (0: up).
  uint8_t held_[SDL_NUM_SCANCODES] = {};
  bool swallowed_[SDL_NUM_SCANCODES] = {};
  unsigned downInPump_[SDL_NUM_SCANCODES] = {};
  unsigned pumpNumber_ = 0;
  SDL_Event deferred_{};
  bool hasDeferred_ = false;
  uint8_t textScanCode_ = 0;

  ScriptPlayer script_;
  bool scripted_ = false;
  bool recording_ = false;
  bool closed_ = false;
  bool holding_ = false;
  bool holdOver_ = false;
};

}  // namespace

std::unique_ptr<Host> CreateWindowHost(const ProgramSpec& spec, std::string& error) {
  auto host = std::make_unique<WindowHost>(spec);
  if (!host->Open(error)) return nullptr;
  return host;
}
