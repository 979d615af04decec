/*
 * Records each presented frame for later checking: a trace line with CRC-32 sums of the screen and
 * palette, a PNG shot for the frames the --shot list names, and at the end a JSON dump of the
 * screen, text page and cursor. StartRecorder must run first, as it stores the program and parses
 * the list; RecordFrame is then called for each frame and FinishRecorder once.
 */
#include "machine/recorder.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/cp437.h"
#include "machine/machine_state.h"
#include "machine/options.h"
#include "machine/png_writer.h"
#include "machine/text_render.h"

namespace {

FILE* traceFile = nullptr;
const ProgramInfo* program = nullptr;
bool shotAll = false;
std::vector<std::pair<long, long>> shotRanges;
std::vector<uint8_t> textPixels;

// Items are comma-separated: "all", a frame N, or a range N-M. Example: "12,40-45" adds (12,12)
// and (40,45). An item must start with a digit, end after its number, start at 1 or later and not
// run backwards, so "0", "5-3", " 7" and the empty item after a trailing comma are refused.
bool ParseShotList(const std::string& list, std::string& error) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(start, end - start);
    char* rest = nullptr;
    if (item == "all") {
      shotAll = true;
    } else {
      long first = std::strtol(item.c_str(), &rest, 10);
      long last = first;
      // A second number is read only after a first one and a '-'; "40-" leaves last at 0, which
      // fails the last < first check.
      if (rest != item.c_str() && *rest == '-') last = std::strtol(rest + 1, &rest, 10);
      if (item.empty() || item[0] < '0' || item[0] > '9' || *rest != '\0' || first < 1 ||
          last < first) {
        error = "option --shot: bad item \"" + item + "\" (use 12,40-45,all)";
        return false;
      }
      shotRanges.emplace_back(first, last);
    }
    start = end + 1;
  }
  return true;
}

bool WantShot(long frame) {
  if (shotAll) return true;
  for (const auto& range : shotRanges)
    if (frame >= range.first && frame <= range.second) return true;
  return false;
}

uint32_t Crc(const uint8_t* data, unsigned size) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, size));
}

// The frame number is padded to six digits: frame 12 of "reader" becomes reader-000012.png, under
// shotDir when one is set. A failed write is reported and the run goes on.
void SaveShot(long frame) {
  char name[64];
  std::snprintf(name, sizeof name, "%s-%06ld.png", program->name, frame);
  std::string path = HostOptions.shotDir.empty() ? name : HostOptions.shotDir + "/" + name;
  bool ok;
  // In text mode the page is first drawn into textPixels as RGB; otherwise screen memory goes out
  // as an indexed PNG with the palette.
  if (Machine.mode == kTextMode) {
    textPixels.resize(kTextPixelWidth * kTextPixelHeight * 3);
    RenderTextPage(textPixels.data(), true);
    ok = WriteRgbPng(path, textPixels.data(), kTextPixelWidth, kTextPixelHeight);
  } else {
    ok = WriteIndexedPng(path, ScreenMemory, Machine.palette);
  }
  if (!ok) std::fprintf(stderr, "%s: cannot write shot %s\n", program->name, path.c_str());
}

// Every 3 bytes give 4 digits; a last group of 1 or 2 bytes is padded with '='. Example: 2 bytes
// give 3 digits and one '='.
void AppendBase64(std::string& out, const uint8_t* data, size_t size) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (size_t i = 0; i < size; i += 3) {
    uint32_t n = static_cast<uint32_t>(data[i]) << 16;
    if (i + 1 < size) n |= static_cast<uint32_t>(data[i + 1]) << 8;
    if (i + 2 < size) n |= data[i + 2];
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < size ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < size ? kDigits[n & 63] : '=';
  }
}

void AppendJsonText(std::string& out, const char* utf8) {
  for (const char* p = utf8; *p; ++p) {
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
}

// Each text cell is two bytes: the even byte is the character, written as UTF-8, and the odd byte
// the attribute, written as two hex digits, so each attributes string holds 2 × kTextColumns
// digits.
void WriteDump(long frames, int status) {
  std::string json = "{\"mode\": \"";
  json += Machine.mode == kTextMode ? "3" : "13h";
  json += "\", \"frames\": " + std::to_string(frames) + ", \"screen\": \"";
  AppendBase64(json, ScreenMemory, kScreenBytes);
  json += "\", \"palette\": [";
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = &Machine.palette[i * 3];
    json += (i ? ", [" : "[") + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " +
            std::to_string(c[2]) + "]";
  }
  json += "], \"text\": [";
  for (int row = 0; row < kTextRows; ++row) {
    json += row ? ", \"" : "\"";
    for (int column = 0; column < kTextColumns; ++column)
      AppendJsonText(json, Cp437ToUtf8(Machine.textPage[(row * kTextColumns + column) * 2]));
    json += "\"";
  }
  json += "], \"attributes\": [";
  for (int row = 0; row < kTextRows; ++row) {
    json += row ? ", \"" : "\"";
    for (int column = 0; column < kTextColumns; ++column) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", Machine.textPage[(row * kTextColumns + column) * 2 + 1]);
      json += hex;
    }
    json += "\"";
  }
  json += "], \"cursor\": [" + std::to_string(Machine.cursorRow) + ", " +
          std::to_string(Machine.cursorColumn) + "], \"keyboard_buffer\": " +
          std::to_string(Machine.typeAheadCount) + ", \"exit_status\": " + std::to_string(status) +
          "}\n";
  FILE* file = std::fopen(HostOptions.dumpPath.c_str(), "wb");
  if (file == nullptr || std::fwrite(json.data(), 1, json.size(), file) != json.size() ||
      std::fclose(file) != 0) {
    std::fprintf(stderr, "%s: cannot write dump %s\n", program->name, HostOptions.dumpPath.c_str());
  }
}

}  // namespace

// Can be called again: the shot state is reset, and a trace file left open is closed before the
// new one is opened and truncated.
bool StartRecorder(const ProgramInfo& info, std::string& error) {
  program = &info;
  shotAll = false;
  shotRanges.clear();
  if (!HostOptions.shotList.empty() && !ParseShotList(HostOptions.shotList, error)) return false;
  if (traceFile != nullptr) std::fclose(traceFile);
  traceFile = nullptr;
  if (!HostOptions.tracePath.empty()) {
    traceFile = std::fopen(HostOptions.tracePath.c_str(), "wb");
    if (traceFile == nullptr) {
      error = "cannot write trace " + HostOptions.tracePath;
      return false;
    }
  }
  return true;
}

void RecordFrame(long frame) {
  if (traceFile != nullptr) {
    char state[512] = "";
    if (program->traceState != nullptr) program->traceState(state, sizeof state);
    std::fprintf(traceFile, "frame=%ld mode=%s%s%s screen=%08x palette=%08x\n", frame,
                 Machine.mode == kTextMode ? "3" : "13h", state[0] ? " " : "", state,
                 Crc(ScreenMemory, kScreenBytes), Crc(Machine.palette, 768));
  }
  if (WantShot(frame)) SaveShot(frame);
}

void FinishRecorder(long frames, int status) {
  if (traceFile != nullptr) {
    std::fclose(traceFile);
    traceFile = nullptr;
  }
  if (!HostOptions.dumpPath.empty()) WriteDump(frames, status);
}
