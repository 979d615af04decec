// PNG files of the screen.
#pragma once

#include <cstdint>

// Each writes into `fd`, a file open for writing (machine/own_file.h), and
// closes it; false with errno set when the file could not be written whole.
//
// 320x200 8-bit indexed; each six-bit palette component c is stored as
// (c << 2) | (c >> 4).
bool WriteIndexedPng(int fd, const uint8_t* pixels, const uint8_t* palette768);
// width x height RGB, 3 bytes a pixel.
bool WriteRgbPng(int fd, const uint8_t* rgb, int width, int height);
