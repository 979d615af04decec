// Build-time tool: turns GNU Unifont (.hex form) into the 8x16 glyphs of
// the 256 code page 437 characters and their UTF-8 forms, as a C++ header.
// Unifont draws one-dot strokes; the PC's 8x16 font has two-dot vertical
// strokes, so each glyph is emboldened by one dot to the right, except the
// shades and half blocks, whose pattern and edges are exact.
//
//   cp437_font <unifont.hex> <output.h>
//
// Fails with one clear line when a character's glyph is missing from the
// font or is not 8 pixels wide.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kGlyphCount = 256;
constexpr int kGlyphBytes = 16;  // 16 rows of 8 pixels

// The Unicode character each code page 437 code shows as. Codes 1 to 31
// are the PC's picture characters; code 0 is a blank cell.
constexpr uint32_t kCp437ToUnicode[kGlyphCount] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The shades (0xB0-0xB2) and the blocks (0xDB-0xDF) keep their dots.
bool KeepsItsDots(int code) { return (code >= 0xB0 && code <= 0xB2) || (code >= 0xDB && code <= 0xDF); }

unsigned char Emboldened(int code, unsigned char row) {
  return KeepsItsDots(code) ? row : static_cast<unsigned char>(row | row >> 1);
}

std::string Utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "cp437_font: %s\n", message.c_str());
  std::exit(1);
}

std::string Describe(int code) {
  char text[64];
  std::snprintf(text, sizeof text, "U+%04X (code page 437 character 0x%02X)",
                static_cast<unsigned>(kCp437ToUnicode[code]), static_cast<unsigned>(code));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: cp437_font <unifont.hex> <output.h>");
  const std::string fontPath = argv[1];
  std::ifstream font(fontPath);
  if (!font)
    Fail("cannot read " + fontPath + " (install the Debian package unifont, or set UNIFONT_HEX)");

  // Each wanted code point may stand for more than one code (the space).
  std::string glyphHex[kGlyphCount];
  std::string line;
  int lineNumber = 0;
  while (std::getline(font, line)) {
    ++lineNumber;
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) continue;
    uint32_t cp = 0;
    bool ok = colon <= 6;
    for (size_t i = 0; ok && i < colon; ++i) {
      const int d = HexDigit(line[i]);
      ok = d >= 0;
      cp = cp * 16 + static_cast<uint32_t>(d < 0 ? 0 : d);
    }
    if (!ok) Fail(fontPath + ":" + std::to_string(lineNumber) + ": not a .hex glyph line");
    for (int code = 0; code < kGlyphCount; ++code) {
      if (kCp437ToUnicode[code] == cp) glyphHex[code] = line.substr(colon + 1);
    }
  }

  unsigned char glyphs[kGlyphCount][kGlyphBytes];
  for (int code = 0; code < kGlyphCount; ++code) {
    std::string& hex = glyphHex[code];
    while (!hex.empty() && (hex.back() == '\r' || hex.back() == ' ')) hex.pop_back();
    if (hex.empty()) Fail(Describe(code) + " is missing from " + fontPath);
    if (hex.size() != kGlyphBytes * 2) {
      Fail(Describe(code) + " is " + std::to_string(hex.size() * 4 / 16) + " pixels wide in " +
           fontPath + "; the text page needs 8 x 16 glyphs");
    }
    for (int i = 0; i < kGlyphBytes; ++i) {
      const int high = HexDigit(hex[2 * static_cast<size_t>(i)]);
      const int low = HexDigit(hex[2 * static_cast<size_t>(i) + 1]);
      if (high < 0 || low < 0) Fail(Describe(code) + " has a malformed glyph in " + fontPath);
      glyphs[code][i] = Emboldened(code, static_cast<unsigned char>(high * 16 + low));
    }
  }

  std::ostringstream out;
  out << "// Generated by cp437_font from GNU Unifont; do not edit.\n"
         "#pragma once\n\n#include <cstdint>\n\n"
         "// 8x16 glyph of each code page 437 character, top row first, bit 7 leftmost.\n"
         "inline constexpr uint8_t kCp437Glyphs[256][16] = {\n";
  size_t glyphBytes = 0;
  for (int code = 0; code < kGlyphCount; ++code) {
    out << "  {";
    for (int i = 0; i < kGlyphBytes; ++i) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", glyphs[code][i]);
      out << byte << (i + 1 < kGlyphBytes ? "," : "");
      ++glyphBytes;
    }
    out << "},\n";
  }
  out << "};\n\n// UTF-8 of each code page 437 character, NUL-terminated.\n"
         "inline constexpr char kCp437Utf8[256][4] = {\n";
  for (int code = 0; code < kGlyphCount; ++code) {
    const std::string utf8 = Utf8(kCp437ToUnicode[code]);
    out << "  {";
    for (char c : utf8) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "'\\x%02X'",
                    static_cast<unsigned>(static_cast<unsigned char>(c)));
      out << byte << ",";
    }
    out << "0},\n";
  }
  out << "};\n";
  if (glyphBytes != kGlyphCount * kGlyphBytes) Fail("internal error: wrong glyph data size");

  const std::string outPath = argv[2];
  std::ofstream file(outPath);
  file << out.str();
  if (!file.flush()) Fail("cannot write " + outPath);
  return 0;
}
