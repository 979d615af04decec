// PNG files of the screen.
#pragma once

#include <cstdint>
#include <string>

// 320x200 8-bit indexed; each six-bit palette component c is stored as
// (c << 2) | (c >> 4).
bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, const uint8_t* palette768);
// width x height RGB, 3 bytes a pixel.
bool WriteRgbPng(const std::string& path, const uint8_t* rgb, int width, int height);
