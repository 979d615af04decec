// The two ways the window draws the picture. With a graphics card the
// renderer scales it (a streaming texture, an integer-scaled render target,
// one linear copy); on a software rasteriser the same scaling is computed
// on the processor, at a fraction of the cost, into the window's surface or,
// where a local X server can widen the picture, at the picture's own width.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "machine/services.h"
#include "picture/picture_source.h"
#include "picture/scaler.h"
#include "hosts/window/widener.h"

// The renderer path.
class TextureView {
 public:
  bool Open(SDL_Renderer* renderer, bool squareAspect);
  void Close();
  // The render target lost its content (or the output changed size).
  void ForgetScaled();
  // The renderer lost every texture.
  void Recreate();
  void Draw(bool cursorVisible);

 private:
  static constexpr int kDefaultTextureLimit = 16384;

  SDL_Texture* MakeSource(int width, int height);
  bool Upload(SDL_Texture* texture, const uint8_t* indices, int width, int height);
  // The integer-scaled render target, made again only when its size changes.
  SDL_Texture* Scaled(int width, int height);

  SDL_Renderer* renderer_ = nullptr;
  bool squareAspect_ = false;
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

// The processor path: the window's surface is sent to the display as it is,
// or, where the X server can widen the picture (widener.h), rows at
// the picture's own width are.
class SurfaceView {
 public:
  // False when the window has no surface with 32-bit pixels of 8-bit
  // channels.
  bool Open(SDL_Window* window, bool squareAspect);
  // Before the window goes.
  void Close() { widener_.Close(); }
  void Draw(bool cursorVisible);
  // The window lost what was shown (exposed, restored, resized): the next
  // drawing sends the whole picture again.
  void ForgetShown() { target_ = nullptr; }
  // Whether the last drawing went through the X server's widening.
  bool Widened() const { return target_ == &widener_; }

 private:
  bool Usable(SDL_Surface* surface);
  void SetLayout(int redShift, int greenShift, int blueShift, uint32_t alpha);

  SDL_Window* window_ = nullptr;
  bool squareAspect_ = false;
  // What was last drawn into: SDL's surface (SDL owns it) or the widener.
  const void* target_ = nullptr;
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  int rect_[4] = {};
  uint32_t layout_[4] = {};  // the colour table's shifts and alpha
  PictureSource source_;
  SoftScaler scaler_;
  Widener widener_;
  SoftScaler narrowScaler_;  // rows at the picture's width, for the widener
};

// Whether the renderer draws on the processor (Mesa's llvmpipe under Xvfb,
// SDL's own software renderer).
bool SoftwareRasteriser(SDL_Renderer* renderer);
