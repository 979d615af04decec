/*
 * Keeps the run's trace and dump files, the parsed shot list and the program info in file-scope
 * state that StartRecorder sets up. StartRecorder checks the shot list and directory before it
 * opens anything, then opens the trace and the dump without touching what they hold.
 * CommitRecorder empties both once every output is open, and DropRecorder closes them and removes
 * any it created. RecordFrame runs after each presented frame: it writes a trace line with CRC-32s
 * of screen memory and the palette, and saves a PNG when the frame is wanted. FinishRecorder
 * closes the trace and then writes the JSON dump. A failure during the run ends it through
 * FailOutput, while a failure at the end is only reported and changes the status.
 */
#include "capture/recorder.h"

#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machine/cp437.h"
#include "machine/machine_state.h"
#include "machine/message_text.h"
#include "machine/own_file.h"
#include "machine/program.h"
#include "capture/output_failure.h"
#include "picture/png_writer.h"
#include "picture/text_render.h"

namespace {

FILE* traceFile = nullptr;
FILE* dumpFile = nullptr;  // opened before the run, written at its end
std::string traceCreated;  // made by this run: a run that does not start removes it
std::string dumpCreated;
// Set by StartRecorder and read by RecordFrame and SaveShot, so StartRecorder must run before any
// frame is recorded.
const ProgramInfo* program = nullptr;
RecorderSettings outputs;  // what the command line asked for
bool shotAll = false;
std::vector<std::pair<long, long>> shotRanges;
// Reused across shots of text pages and resized to the page's RGB size on each one.
std::vector<uint8_t> textPixels;

// Splits the list on commas. The loop also runs at start == size, so a trailing or doubled comma
// yields an empty item, which is rejected. For example, "12,40-45" gives the ranges (12,12) and
// (40,45), while "0", "-3" and "45-40" are refused.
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
      // A range is read only when digits were parsed and a '-' follows them.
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

// Ranges may overlap or repeat, because the first match wins.
bool WantShot(long frame) {
  if (shotAll) return true;
  for (const auto& range : shotRanges)
    if (frame >= range.first && frame <= range.second) return true;
  return false;
}

uint32_t Crc(const uint8_t* data, unsigned size) {
  // The seed is zlib's own initial CRC value, so the result is a plain CRC-32 of the bytes.
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, size));
}

void SaveShot(long frame) {
  char name[64];
  // Program "foo" and frame 42 give "foo-000042.png".
  std::snprintf(name, sizeof name, "%s-%06ld.png", program->name, frame);
  std::string path = outputs.shotDir.empty() ? name : outputs.shotDir + "/" + name;
  // A shot replaces one of an earlier run; nothing else under its name
  // (a link, a named pipe) is written through or waited on.
  std::string problem;
  const int fd = OpenOwnFile(path.c_str(), OwnFile::kReplace, problem);
  // FailOutput does not return, so the descriptor below is valid.
  if (fd < 0) FailOutput("shot " + path, problem);
  bool ok;
  // A text page is drawn to RGB pixels; graphics mode writes screen memory as indexed pixels with
  // the current palette.
  if (Machine.mode == kTextMode) {
    textPixels.resize(kTextPixelWidth * kTextPixelHeight * 3);
    RenderTextPage(textPixels.data(), true);
    ok = WriteRgbPng(fd, textPixels.data(), kTextPixelWidth, kTextPixelHeight);
  } else {
    ok = WriteIndexedPng(fd, ScreenMemory, Machine.palette);
  }
  if (!ok) {
    // A shot cut short is no picture: it goes.
    const int error = errno;
    unlink(path.c_str());
    FailOutput("shot " + path, error);
  }
}

// Each 3 bytes become 4 digits. A last group of 1 byte gives 2 digits and "==", and a group of 2
// bytes gives 3 digits and "=".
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

// Only quotes and backslashes are escaped; every other byte is copied as it is.
void AppendJsonText(std::string& out, const char* utf8) {
  for (const char* p = utf8; *p; ++p) {
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
}

// Builds the JSON object in one string: the mode, the frame count, screen memory in base64, 256
// RGB triples, and the text rows. Character bytes sit at even offsets of the text page and go
// through CP437-to-UTF-8, while attribute bytes at odd offsets become two hex digits per cell.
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
  // The handle is cleared first, so the dump is written only once. The report uses fclose's errno
  // when the write succeeded and the write's errno otherwise.
  FILE* file = dumpFile;
  dumpFile = nullptr;
  errno = 0;
  const bool written = std::fwrite(json.data(), 1, json.size(), file) == json.size() && std::fflush(file) == 0;
  const int error = errno;
  if (std::fclose(file) != 0 || !written) ReportOutputFailure("dump " + outputs.dumpPath, written ? errno : error);
}

// Opens an output file before the run, so that a path that cannot be
// written is a usage error before anything runs.
bool OpenOutput(const char* option, const std::string& path, FILE*& file, std::string& created, std::string& error) {
  // A file opened by an earlier start of the same run: nothing was written to it.
  if (file != nullptr) (void)std::fclose(file);
  std::string problem;
  file = OpenOutputFile(path, created, problem);
  if (file != nullptr) return true;
  // For example, "option --dump: cannot write out.json: Permission denied".
  error = std::string("option ") + option + ": cannot write " + Printable(path) + ": " + problem;
  return false;
}

// Shots go into an existing directory the program may write in.
bool CheckShotDirectory(const std::string& dir, std::string& error) {
  struct stat info{};
  const char* problem = nullptr;
  if (stat(dir.c_str(), &info) != 0) problem = std::strerror(errno);
  else if (!S_ISDIR(info.st_mode)) problem = "not a directory";
  else if (access(dir.c_str(), W_OK | X_OK) != 0) problem = std::strerror(errno);
  if (problem == nullptr) return true;
  error = "option --shot-dir: " + Printable(dir) + ": " + problem;
  return false;
}

}  // namespace

// The report name and the failure flag are reset on each start. If the dump cannot be opened,
// DropRecorder closes the trace that was already opened and removes it if this start created it.
bool StartRecorder(const ProgramInfo& info, const RecorderSettings& settings, std::string& error) {
  program = &info;
  outputs = settings;
  SetOutputReportName(CommandName());
  ResetOutputFailures();
  shotAll = false;
  shotRanges.clear();
  if (!outputs.shotList.empty() && !ParseShotList(outputs.shotList, error)) return false;
  if (!outputs.shotDir.empty() && !CheckShotDirectory(outputs.shotDir, error)) return false;
  if (!outputs.tracePath.empty() && !OpenOutput("--trace", outputs.tracePath, traceFile, traceCreated, error))
    return false;
  // Without line buffering the window's trace is still whole, only later on disk.
  if (traceFile != nullptr && outputs.traceLineByLine) (void)std::setvbuf(traceFile, nullptr, _IOLBF, BUFSIZ);
  if (!outputs.dumpPath.empty() && !OpenOutput("--dump", outputs.dumpPath, dumpFile, dumpCreated, error)) {
    DropRecorder();
    return false;
  }
  return true;
}

void CommitRecorder() {
  // A failed truncation is only reported: the run goes on, but its status becomes an output
  // failure.
  if (traceFile != nullptr && !EmptyOutputFile(traceFile)) ReportOutputFailure("trace " + outputs.tracePath, errno);
  if (dumpFile != nullptr && !EmptyOutputFile(dumpFile)) ReportOutputFailure("dump " + outputs.dumpPath, errno);
}

void DropRecorder() {
  DropOutputFile(traceFile, traceCreated);
  DropOutputFile(dumpFile, dumpCreated);
}

bool Recording() {
  // Reflects the settings, not the opened files; a shot directory alone does not count.
  return !outputs.tracePath.empty() || !outputs.shotList.empty() || !outputs.dumpPath.empty();
}

void RecordFrame(long frame) {
  if (traceFile != nullptr) {
    char state[512] = "";
    if (program->traceState != nullptr) program->traceState(state, sizeof state);
    // A line reads like "frame=1 mode=13h screen=… palette=…", with the program's trace state
    // inserted after the mode, behind a space, when it wrote any. The 768 palette bytes are 256
    // entries of three.
    if (std::fprintf(traceFile, "frame=%ld mode=%s%s%s screen=%08x palette=%08x\n", frame,
                     Machine.mode == kTextMode ? "3" : "13h", state[0] ? " " : "", state,
                     Crc(ScreenMemory, kScreenBytes), Crc(Machine.palette, 768)) < 0 ||
        std::ferror(traceFile))
      FailOutput("trace " + outputs.tracePath, errno);
  }
  if (WantShot(frame)) SaveShot(frame);
}

void FinishRecorder(long frames, int status) {
  if (traceFile != nullptr) {
    errno = 0;
    const bool flushed = std::fflush(traceFile) == 0 && !std::ferror(traceFile);
    const int error = errno;
    if (std::fclose(traceFile) != 0 || !flushed)
      ReportOutputFailure("trace " + outputs.tracePath, flushed ? errno : error);
    // The trace is closed before the dump is written, so a failure on close already counts in the
    // status the dump records.
    traceFile = nullptr;
  }
  // The dump holds the status the run ends with.
  if (dumpFile != nullptr) WriteDump(frames, StatusAfterOutputs(status));
}
