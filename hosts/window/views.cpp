// The renderer path and the processor path of the window's drawing.
#include "hosts/window/views.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "machine/machine_state.h"

bool TextureView::Open(SDL_Renderer* renderer, bool squareAspect) {
  renderer_ = renderer;
  squareAspect_ = squareAspect;
  SDL_RendererInfo info;
  // The default stays when the renderer cannot be asked or reports a limit of 0.
  limitWidth_ = limitHeight_ = kDefaultTextureLimit;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    if (info.max_texture_width > 0) limitWidth_ = info.max_texture_width;
    if (info.max_texture_height > 0) limitHeight_ = info.max_texture_height;
  }
  graphics_ = MakeSource(kScreenWidth, kScreenHeight);
  textTexture_ = MakeSource(kTextPixelWidth, kTextPixelHeight);
  textUploaded_ = false;
  // Cleared so that the first text drawing always uploads.
  return graphics_ != nullptr && textTexture_ != nullptr;
}

void TextureView::Close() {
  ForgetScaled();
  if (graphics_ != nullptr) SDL_DestroyTexture(graphics_);
  if (textTexture_ != nullptr) SDL_DestroyTexture(textTexture_);
  graphics_ = textTexture_ = nullptr;
}

void TextureView::ForgetScaled() {
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  scaled_ = nullptr;
  scaledWidth_ = scaledHeight_ = 0;
}

void TextureView::Recreate() {
  Close();
  // Close also drops the scaled target; the renderer and aspect are the ones saved by the last
  // Open.
  Open(renderer_, squareAspect_);
}

void TextureView::Draw(bool cursorVisible) {
  const unsigned generation = colours_.Refresh();
  SDL_Texture* source;
  int sourceWidth;
  int sourceHeight;
  if (Machine.mode == kTextMode) {
    // The text texture is uploaded only when the page changed, the colour generation moved on or
    // the last upload failed; graphics are uploaded on every drawing.
    if (page_.Refresh(cursorVisible) || !textUploaded_ || textGeneration_ != generation) {
      textUploaded_ = Upload(textTexture_, page_.indices(), kTextPixelWidth, kTextPixelHeight);
      textGeneration_ = generation;
    }
    source = textTexture_;
    sourceWidth = kTextPixelWidth;
    sourceHeight = kTextPixelHeight;
  } else {
    Upload(graphics_, ScreenMemory, kScreenWidth, kScreenHeight);
    source = graphics_;
    sourceWidth = kScreenWidth;
    sourceHeight = kScreenHeight;
  }
  int outWidth = 0;
  int outHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight);
  int rect[4];
  FitPicture(outWidth, outHeight, sourceWidth, sourceHeight, squareAspect_, rect);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (source != nullptr && rect[2] > 0 && rect[3] > 0) {
    const SDL_Rect dest{rect[0], rect[1], rect[2], rect[3]};
    // The picture is scaled in two steps: the source is copied with nearest pixels into a texture
    // a whole multiple of its size, then that texture is copied once, linearly, into the fitted
    // rectangle.
    const int scaledWidth = sourceWidth * CoverFactor(rect[2], sourceWidth, limitWidth_);
    const int scaledHeight = sourceHeight * CoverFactor(rect[3], sourceHeight, limitHeight_);
    SDL_Texture* scaled = nullptr;
    // When that multiple already equals the rectangle, one direct copy does it.
    if (scaledWidth != rect[2] || scaledHeight != rect[3])
      scaled = Scaled(scaledWidth, scaledHeight);
    // With no render target, or when it cannot be set, the source goes straight into the rectangle
    // with nearest-pixel scaling.
    if (scaled != nullptr && SDL_SetRenderTarget(renderer_, scaled) == 0) {
      SDL_RenderCopy(renderer_, source, nullptr, nullptr);
      // The default target comes back before the copy to the window.
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderCopy(renderer_, scaled, nullptr, &dest);
    } else {
      SDL_RenderCopy(renderer_, source, nullptr, &dest);
    }
  }
  SDL_RenderPresent(renderer_);
}

SDL_Texture* TextureView::MakeSource(int width, int height) {
  SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, width, height);
  if (texture != nullptr) {
    // Nearest on the sources keeps pixels sharp in the whole-multiple step; only the scaled target
    // is linear.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  }
  return texture;
}

bool TextureView::Upload(SDL_Texture* texture, const uint8_t* indices, int width, int height) {
  void* pixels = nullptr;
  int pitch = 0;
  if (texture == nullptr || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
  // The pitch is in bytes; with 4-byte pixels, pitch / 4 is the row length in pixels.
  ConvertToArgb(indices, width, height, colours_.table(), static_cast<uint32_t*>(pixels),
                pitch / 4);
  SDL_UnlockTexture(texture);
  return true;
}

SDL_Texture* TextureView::Scaled(int width, int height) {
  if (scaled_ != nullptr && scaledWidth_ == width && scaledHeight_ == height) return scaled_;
  ForgetScaled();
  // Without render targets Draw copies the source directly.
  if (!SDL_RenderTargetSupported(renderer_)) return nullptr;
  scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width,
                              height);
  if (scaled_ == nullptr) return nullptr;
  SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(scaled_, SDL_BLENDMODE_NONE);
  scaledWidth_ = width;
  scaledHeight_ = height;
  return scaled_;
}

bool SurfaceView::Open(SDL_Window* window, bool squareAspect) {
  window_ = window;
  squareAspect_ = squareAspect;
  // The window system reads the rows next, not this process.
  scaler_.stream = true;
  narrowScaler_.stream = true;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  // Usable also sets the colour layout from the surface's format.
  if (surface == nullptr || !Usable(surface)) return false;
  // Its failure is not fatal: when it is not open, Draw uses the window's surface.
  widener_.Open(window_);
  return true;
}

void SurfaceView::Draw(bool cursorVisible) {
  const bool text = Machine.mode == kTextMode;
  const int sourceWidth = text ? kTextPixelWidth : kScreenWidth;
  const int sourceHeight = text ? kTextPixelHeight : kScreenHeight;
  int width = 0;
  int height = 0;
  int rect[4];
  uint32_t* narrow = nullptr;
  SDL_Surface* surface = nullptr;
  if (widener_.IsOpen()) {
    SDL_GetWindowSizeInPixels(window_, &width, &height);
    FitPicture(width, height, sourceWidth, sourceHeight, squareAspect_, rect);
    // Rows is null when the widener cannot serve this rectangle, and the surface path below takes
    // over.
    narrow = widener_.Rows(sourceWidth, rect);
  }
  if (narrow != nullptr) {
    // The widener's rows are in the layout Widener::Open requires: red at bit 16, green at 8, blue
    // at 0, no alpha.
    SetLayout(16, 8, 0, 0);
  } else {
    surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || !Usable(surface)) return;
    width = surface->w;
    height = surface->h;
    FitPicture(width, height, sourceWidth, sourceHeight, squareAspect_, rect);
  }
  // The target is told apart by its address: the widener's, or the surface SDL handed out.
  const void* target = narrow != nullptr ? static_cast<const void*>(&widener_) : surface;
  // A new surface, or the picture moved: the bars need black once.
  const bool fresh = target != target_ || width != surfaceWidth_ || height != surfaceHeight_ ||
                     std::memcmp(rect, rect_, sizeof rect_) != 0;
  // Only rows that changed since the last drawing are drawn again.
  if (!source_.Refresh(cursorVisible, fresh) && text) return;
  // In graphics mode drawing goes on even when Refresh reports nothing new.
  const uint8_t* source = source_.indices();
  const bool* changedRows = source_.changedRows();
  int band[2];
  if (narrow != nullptr) {
    // Rows at the picture's width and the fitted height, in a buffer whose pitch is that width;
    // band receives the range of rows written.
    SoftScale(&narrowScaler_, source, sourceWidth, sourceHeight, source_.table(), changedRows,
              narrow, sourceWidth, rect[3], sourceWidth, band);
    if (fresh) widener_.Black(width, height);
    // Each run of drawn rows on its own: the server widens no more.
    for (int y = band[0]; y < band[1];) {
      if (!OutputRowChanged(narrowScaler_, changedRows, y)) {
        ++y;
        continue;
      }
      int end = y + 1;
      while (end < band[1] && OutputRowChanged(narrowScaler_, changedRows, end)) ++end;
      widener_.Copy(y, end);
      y = end;
    }
    // Send flushes the copies and asks the server a question, and the next Rows waits for its
    // answer before the rows are overwritten.
    widener_.Send();
  } else {
    // A surface that cannot be locked skips this drawing without updating what was last drawn.
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    if (fresh) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    const int pitch = surface->pitch / 4;
    // Points at the top-left pixel of the fitted rectangle.
    uint32_t* pixels = static_cast<uint32_t*>(surface->pixels) + rect[1] * pitch + rect[0];
    SoftScale(&scaler_, source, sourceWidth, sourceHeight, source_.table(), changedRows, pixels,
              rect[2], rect[3], pitch, band);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (fresh) {
      // A fresh drawing sends the whole surface, which includes the black bars; otherwise only the
      // band of changed rows is sent.
      SDL_UpdateWindowSurface(window_);
    } else if (band[1] > band[0]) {
      const SDL_Rect changed{rect[0], rect[1] + band[0], rect[2], band[1] - band[0]};
      SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
    }
  }
  // Remembered only after a finished drawing, for the next drawing's fresh test.
  target_ = target;
  surfaceWidth_ = width;
  surfaceHeight_ = height;
  std::memcpy(rect_, rect, sizeof rect_);
}

bool SurfaceView::Usable(SDL_Surface* surface) {
  const SDL_PixelFormat* format = surface->format;
  // Pixels have to be 4 bytes with full 8-bit red, green and blue.
  if (format->BytesPerPixel != 4 || format->Rloss != 0 || format->Gloss != 0 || format->Bloss != 0)
    return false;
  SetLayout(format->Rshift, format->Gshift, format->Bshift, format->Amask);
  return true;
}

void SurfaceView::SetLayout(int redShift, int greenShift, int blueShift, uint32_t alpha) {
  const uint32_t layout[4] = {static_cast<uint32_t>(redShift), static_cast<uint32_t>(greenShift),
                              static_cast<uint32_t>(blueShift), alpha};
  // The picture source is told only when the layout differs from the last one.
  if (std::memcmp(layout, layout_, sizeof layout) == 0) return;
  source_.SetLayout(redShift, greenShift, blueShift, alpha);
  std::memcpy(layout_, layout, sizeof layout);
}

bool SoftwareRasteriser(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  // The name of SDL's own software renderer.
  if (std::strcmp(info.name, "software") == 0) return true;
  // Renderers other than OpenGL count as drawing on a graphics card.
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  // glGetString is looked up at run time through SDL.
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString != nullptr ? getString(0x1F01) : nullptr;  // GL_RENDERER
  if (name == nullptr) return false;
  std::string lower;
  // Lowercased so that the names below match whatever their case, anywhere in the string.
  for (const unsigned char* p = name; *p != 0; ++p) lower += static_cast<char>(std::tolower(*p));
  return lower.find("llvmpipe") != std::string::npos ||
         lower.find("softpipe") != std::string::npos ||
         lower.find("software") != std::string::npos || lower.find("swrast") != std::string::npos;
}
