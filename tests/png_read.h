// Reads the PNG files the programs write (8-bit indexed or RGB, not
// interlaced) back into pixels, to compare shots with what was on screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngImage {
  int width = 0;
  int height = 0;
  int colourType = -1;             // 3 indexed, 2 RGB
  std::vector<uint8_t> palette;    // PLTE: 3 bytes an entry
  std::vector<uint8_t> pixels;     // rows of width (indexed) or 3 * width (RGB) bytes
};

// False with the reason in `error` when the file is not such a PNG.
bool ReadPng(const std::string& path, PngImage& image, std::string& error);
