// Build-time tool: the window's icon from the group's own lettering. The
// first letter of the lettering's text art, scaled into a square in the
// fire's colours: as a C++ header of 32x32 ARGB pixels for the window, as a
// PNG of any size for the desktop's icon theme, or as an SVG of the same
// letter cells and colours (the PNGs are its rendering, sampled).
//
//   window_icon <lettering.txt> <out.h>
//   window_icon <lettering.txt> <out.png> <size>
//   window_icon <lettering.txt> <out.svg>
//   window_icon <lettering.txt> <out.ico>    16, 32, 48 and 256 pixels, for Windows
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/content_source.h"

namespace {

constexpr int kHeaderSize = 32;
constexpr int kMarginPer32 = 2;  // the margin of a 32-pixel icon, scaled with the size
constexpr int kSamples = 8;      // per icon pixel and axis
constexpr uint32_t kBackground = 0x00100C08;
constexpr uint32_t kFireTop = 0xFFE040;
constexpr uint32_t kFireBottom = 0xE03010;

bool IsPictureRow(const std::string& text) {
  return !text.empty() && text.find_first_not_of(".#") == std::string::npos;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

uint32_t Mix(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double ca = (a >> shift) & 255;
    const double cb = (b >> shift) & 255;
    // Both ends are 0..255, so the sum is never negative: + 0.5 rounds.
    out |= static_cast<uint32_t>(ca + (cb - ca) * t + 0.5) << shift;  // NOLINT(bugprone-incorrect-roundings)
  }
  return out;
}

// The lettering's first letter: its cells and where they sit in an icon.
struct Letter {
  std::vector<std::string> rows;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  bool Set(int x, int y) const {
    const std::string& row = rows[static_cast<size_t>(top + y)];
    return x >= 0 && left + x < static_cast<int>(row.size()) && row[static_cast<size_t>(left + x)] == '#';
  }
};

Letter FirstLetter(const SourceFile& file) {
  Letter letter;
  for (const SourceLine& line : file.lines)
    if (IsPictureRow(line.text)) letter.rows.push_back(line.text);
  if (letter.rows.empty()) Fail("%s: no picture rows", file.path.c_str());
  const int width = static_cast<int>(letter.rows[0].size());
  const int height = static_cast<int>(letter.rows.size());
  auto set = [&](int x, int y) {
    const std::string& row = letter.rows[static_cast<size_t>(y)];
    return x >= 0 && x < static_cast<int>(row.size()) && row[static_cast<size_t>(x)] == '#';
  };
  auto columnSet = [&](int x) {
    for (int y = 0; y < height; ++y)
      if (set(x, y)) return true;
    return false;
  };
  // The first letter: the first run of columns with something set.
  int left = 0;
  while (left < width && !columnSet(left)) ++left;
  if (left == width) Fail("%s: the lettering is empty", file.path.c_str());
  int right = left;
  while (right + 1 < width && columnSet(right + 1)) ++right;
  int top = 0;
  int bottom = height - 1;
  auto rowSet = [&](int y) {
    for (int x = left; x <= right; ++x)
      if (set(x, y)) return true;
    return false;
  };
  while (!rowSet(top)) ++top;
  while (!rowSet(bottom)) --bottom;
  letter.left = left;
  letter.top = top;
  letter.width = right - left + 1;
  letter.height = bottom - top + 1;
  return letter;
}

// Where the letter's cells land in an icon of `size` pixels.
struct Placement {
  double scale;
  double offsetX;
  double offsetY;
};

Placement Place(const Letter& letter, int size) {
  const double margin = static_cast<double>(size) * kMarginPer32 / 32;
  const double scale = (size - 2 * margin) / std::max(letter.width, letter.height);
  return {scale, (size - letter.width * scale) / 2, (size - letter.height * scale) / 2};
}

// ARGB, rows top first: each pixel the background mixed with the fire by
// how much of it the letter covers.
std::vector<uint32_t> Render(const Letter& letter, int size) {
  const Placement at = Place(letter, size);
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(size) * static_cast<size_t>(size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const double px = (x + (sx + 0.5) / kSamples - at.offsetX) / at.scale;
          const double py = (y + (sy + 0.5) / kSamples - at.offsetY) / at.scale;
          if (px >= 0 && py >= 0 && px < letter.width && py < letter.height &&
              letter.Set(static_cast<int>(px), static_cast<int>(py)))
            ++covered;
        }
      // Yellow at the top to red at the bottom, as the fire burns.
      const uint32_t fire = Mix(kFireTop, kFireBottom, static_cast<double>(y) / (size - 1));
      pixels.push_back(0xFF000000u |
                       Mix(kBackground, fire, static_cast<double>(covered) / (kSamples * kSamples)));
    }
  }
  return pixels;
}

void WriteHeader(const Letter& letter, const SourceFile& file, const std::string& path) {
  std::string out =
      "// Generated by window_icon from " + BaseName(file.path) +
      "; do not edit.\n#pragma once\n\n#include <cstdint>\n\n"
      "inline constexpr int kWindowIconSize = 32;\n"
      "// ARGB, rows top first: the lettering's first letter in the fire's colours.\n"
      "inline constexpr uint32_t kWindowIcon[kWindowIconSize * kWindowIconSize] = {\n";
  const std::vector<uint32_t> pixels = Render(letter, kHeaderSize);
  for (int y = 0; y < kHeaderSize; ++y) {
    out += "   ";
    for (int x = 0; x < kHeaderSize; ++x) {
      char text[16];
      std::snprintf(text, sizeof text, " 0x%08X,",
                    static_cast<unsigned>(pixels[static_cast<size_t>(y * kHeaderSize + x)]));
      out += text;
    }
    out += "\n";
  }
  out += "};\n";
  WriteGeneratedText(path, out);
}

// The icon as PNG: written to `path`, or to memory when `path` is empty.
std::vector<png_byte> MakePng(const Letter& letter, int size, const std::string& path) {
  const std::vector<uint32_t> pixels = Render(letter, size);
  std::vector<png_byte> rgb;
  for (uint32_t pixel : pixels) {
    rgb.push_back(static_cast<png_byte>(pixel >> 16));
    rgb.push_back(static_cast<png_byte>(pixel >> 8));
    rgb.push_back(static_cast<png_byte>(pixel));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes;
  if (path.empty()) {
    png_alloc_size_t length = 0;
    if (png_image_write_get_memory_size(image, length, 0, rgb.data(), 0, nullptr) != 0) {
      bytes.resize(length);
      if (png_image_write_to_memory(&image, bytes.data(), &length, 0, rgb.data(), 0, nullptr) != 0)
        return bytes;
    }
    Fail("cannot make a %dx%d PNG: %s", size, size, image.message);
  }
  if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) == 0)
    Fail("cannot write %s: %s", path.c_str(), image.message);
  return bytes;
}

// A Windows icon: a directory of PNG pictures, little-endian.
void WriteIco(const Letter& letter, const std::string& path) {
  constexpr int kSizes[] = {16, 32, 48, 256};
  constexpr int kCount = 4;
  std::string out;
  auto put = [&out](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(0, 2);
  put(1, 2);  // an icon
  put(kCount, 2);
  std::string pictures;
  uint32_t offset = 6 + 16 * kCount;
  for (int size : kSizes) {
    const std::vector<png_byte> png = MakePng(letter, size, "");
    put(size == 256 ? 0 : static_cast<uint32_t>(size), 1);  // 0 is 256
    put(size == 256 ? 0 : static_cast<uint32_t>(size), 1);
    put(0, 2);  // no palette
    put(1, 2);  // planes
    put(32, 2);  // bits per pixel
    put(static_cast<uint32_t>(png.size()), 4);
    put(offset, 4);
    offset += static_cast<uint32_t>(png.size());
    pictures.append(png.begin(), png.end());
  }
  WriteGeneratedText(path, out + pictures);
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string Colour(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

// The same square as the 32-pixel icon: the letter's cells as one path
// (runs of set cells in a row as one rectangle), filled with the fire's
// gradient from the first pixel row's centre to the last's.
void WriteSvg(const Letter& letter, const SourceFile& file, const std::string& path) {
  const int size = kHeaderSize;
  const Placement at = Place(letter, size);
  std::string cells;
  for (int y = 0; y < letter.height; ++y) {
    for (int x = 0; x < letter.width;) {
      if (!letter.Set(x, y)) {
        ++x;
        continue;
      }
      int end = x;
      while (end < letter.width && letter.Set(end, y)) ++end;
      cells += "M" + Number(at.offsetX + x * at.scale) + " " + Number(at.offsetY + y * at.scale) +
               "h" + Number((end - x) * at.scale) + "v" + Number(at.scale) + "h" +
               Number(-(end - x) * at.scale) + "z";
      x = end;
    }
  }
  const std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- Generated by window_icon from " + BaseName(file.path) + "; do not edit. -->\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(size) +
      "\" height=\"" + std::to_string(size) + "\" viewBox=\"0 0 " + std::to_string(size) + " " +
      std::to_string(size) + "\">\n"
      "  <defs>\n"
      "    <linearGradient id=\"fire\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0.5\" x2=\"0\" y2=\"" +
      Number(size - 0.5) + "\">\n"
      "      <stop offset=\"0\" stop-color=\"" + Colour(kFireTop) + "\"/>\n"
      "      <stop offset=\"1\" stop-color=\"" + Colour(kFireBottom) + "\"/>\n"
      "    </linearGradient>\n"
      "  </defs>\n"
      "  <rect width=\"" + std::to_string(size) + "\" height=\"" + std::to_string(size) +
      "\" fill=\"" + Colour(kBackground) + "\"/>\n"
      "  <path fill=\"url(#fire)\" d=\"" + cells + "\"/>\n"
      "</svg>\n";
  WriteGeneratedText(path, out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4)
    Fail("usage: window_icon <lettering.txt> <out.h> | <out.png> <size> | <out.svg> | <out.ico>");
  const SourceFile file = ReadSource(argv[1]);
  const Letter letter = FirstLetter(file);
  const std::string out = argv[2];
  if (EndsWith(out, ".png")) {
    const int size = argc == 4 ? std::atoi(argv[3]) : 0;
    if (size < 16 || size > 1024) Fail("window_icon: a PNG's size is 16 to 1024 pixels");
    MakePng(letter, size, out);
  } else if (argc != 3) {
    Fail("window_icon: only a PNG takes a size");
  } else if (EndsWith(out, ".svg")) {
    WriteSvg(letter, file, out);
  } else if (EndsWith(out, ".ico")) {
    WriteIco(letter, out);
  } else {
    WriteHeader(letter, file, out);
  }
  return 0;
}
