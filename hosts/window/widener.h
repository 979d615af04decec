// On a local X server with the RENDER and MIT-SHM extensions, the last step
// of the window's scaling is the server's: when the picture's width goes a
// whole number of times into the window's, the processor draws the rows
// only at the picture's own width (320 or 720 pixels), into memory shared
// with the server, and the server repeats each pixel across as it copies
// them into the window. The process writes a quarter of the bytes or less,
// and waits for no round trip after a frame (SDL's surface waits for the
// server after every update): the server's answer to a question asked
// after the copy shows, by the next frame, that the rows may be written.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

class Widener {
 public:
  Widener();
  ~Widener();
  Widener(const Widener&) = delete;
  Widener& operator=(const Widener&) = delete;
  // False when the window is not on X11, the server is not local or lacks
  // RENDER or MIT-SHM, or the window's pixels are not 8-bit red, green and
  // blue in a 32-bit word (0xRRGGBB) at depth 24.
  bool Open(SDL_Window* window);
  void Close();
  bool IsOpen() const { return server_ != nullptr; }

  // Rows for a picture `sourceWidth` wide shown in `rect` {x, y, w, h} of
  // the window: `sourceWidth` x rect[3] pixels, 0xRRGGBB, which the server
  // has finished reading. Null when the picture's width does not go into
  // rect[2] a whole number of times, or when the server refused the memory
  // (the widener is closed then).
  uint32_t* Rows(int sourceWidth, const int rect[4]);
  // Makes the window around the picture black.
  void Black(int windowWidth, int windowHeight);
  // Shows rows [first, end) of Rows() widened in the window.
  void Copy(int first, int end);
  // Sends what Black and Copy asked for; Rows() then waits until the
  // server has read the rows.
  void Send();

 private:
  struct Server;  // the X side: its types stay out of this header
  std::unique_ptr<Server> server_;
};
