/*
 * Writes 8-bit PNG images with libpng to a file descriptor: the screen as a 256-colour palette
 * image, or an RGB picture. WritePng owns the descriptor from the start and closes it on every
 * path, catches libpng errors through setjmp with QuietError jumping back, and returns false with
 * errno set for the caller to report.
 */
#include "picture/png_writer.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "machine/machine_state.h"

namespace {

// A failed write is the caller's to report, in its own words: libpng only
// jumps back.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

// Writes rows with libpng; `setup` sets the header. Returns false on any error.
template <typename Setup>
bool WritePng(int fd, const uint8_t* data, int stride, int height, Setup setup) {
  // On failure the descriptor is closed here, with errno kept across the close.
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    close(fd);
    errno = error;
    return false;
  }
  // Cleared so any errno seen after writing comes from this write.
  errno = 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = info != nullptr;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    setup(png, info);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
      png_write_row(png, const_cast<png_bytep>(data + static_cast<ptrdiff_t>(y) * stride));
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  // Saved before destroy and fclose can change it.
  int error = errno;
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  // EIO is used when a failure left errno at 0.
  if (!ok) errno = error != 0 ? error : EIO;
  return ok;
}

}  // namespace

// One byte per pixel, kScreenWidth bytes a row; palette entries go through ExpandDac.
bool WriteIndexedPng(int fd, const uint8_t* pixels, const uint8_t* palette768) {
  png_color colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = png_color{ExpandDac(palette768[i * 3]), ExpandDac(palette768[i * 3 + 1]),
                           ExpandDac(palette768[i * 3 + 2])};
  return WritePng(fd, pixels, kScreenWidth, kScreenHeight, [&](png_structp png, png_infop info) {
    png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 256);
  });
}

bool WriteRgbPng(int fd, const uint8_t* rgb, int width, int height) {
  return WritePng(fd, rgb, width * 3, height, [&](png_structp png, png_infop info) {
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
  });
}
