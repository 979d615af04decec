/*
 * Forwards each machine operation a program calls onto the shared Machine state, ScreenMemory and
 * the active host. Display, palette, text-cell and cursor writes change the state first and then
 * call ActiveHost->OnDisplayChange, so the host always sees the new values. Keyboard reads go the
 * other way: the host fills Machine.port and the type-ahead queue, and these functions only read
 * or drain them. ActiveHost must be set before any call that reaches the host.
 */
#include "machine/services.h"

#include <cstdlib>
#include <cstring>

#include "machine/host.h"
#include "machine/machine_state.h"
#include "machine/rom_font.h"

void SetDisplayMode(uint8_t mode) {
  Machine.mode = mode;
  if (mode == kTextMode) {
    ClearTextPage();
    LoadTextModePalette();
  } else {
    // Any mode other than text mode clears the graphics memory instead.
    std::memset(ScreenMemory, 0, sizeof ScreenMemory);
  }
  ActiveHost->OnDisplayChange();
}

void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  // index is at most 255, so the triple ends by byte 767 of the 768-byte palette.
  uint8_t* c = &Machine.palette[index * 3];
  c[0] = red & 63;
  c[1] = green & 63;
  c[2] = blue & 63;
  ActiveHost->OnDisplayChange();
}

void SetPaletteRun(uint8_t start, const uint8_t* triples, int n) {
  // Kept as uint8_t so that it wraps; start 254 with n 3 writes entries 254, 255 and 0.
  uint8_t index = start;
  for (int i = 0; i < n; ++i, ++index) {
    uint8_t* c = &Machine.palette[index * 3];
    c[0] = triples[i * 3] & 63;
    c[1] = triples[i * 3 + 1] & 63;
    c[2] = triples[i * 3 + 2] & 63;
  }
  ActiveHost->OnDisplayChange();
}

void ReadPalette(uint8_t* out768) { std::memcpy(out768, Machine.palette, 768); }

void PresentFrame(const uint8_t* picture, int n) {
  std::memcpy(ScreenMemory, picture, static_cast<size_t>(n));
  ActiveHost->OnPresent();
}

void WriteTextCell(int row, int column, uint8_t character, uint8_t attribute) {
  // Cells outside the 80x25 page are dropped without notifying the host.
  if (row < 0 || row >= kTextRows || column < 0 || column >= kTextColumns) return;
  uint8_t* cell = &Machine.textPage[(row * kTextColumns + column) * 2];
  cell[0] = character;
  cell[1] = attribute;
  ActiveHost->OnDisplayChange();
}

void SetCursorPosition(int row, int column) {
  Machine.cursorRow = row;
  Machine.cursorColumn = column;
  ActiveHost->OnDisplayChange();
}

uint8_t PollScanCode() {
  // Lets the host run its poll hook first, then returns the port byte as it stands.
  ActiveHost->OnPoll();
  return Machine.port;
}

void FlushKeyboardBuffer() { Machine.typeAheadCount = 0; }

uint8_t ReadKeystroke() {
  while (Machine.typeAheadCount == 0) ActiveHost->WaitForKeystroke();
  uint8_t character = Machine.typeAhead[0].character;
  --Machine.typeAheadCount;
  std::memmove(&Machine.typeAhead[0], &Machine.typeAhead[1],
               sizeof(KeyStroke) * static_cast<size_t>(Machine.typeAheadCount));
  return character;
}

bool KeystrokeWaiting() { return Machine.typeAheadCount != 0; }

void WaitMilliseconds(uint16_t ms) { ActiveHost->Wait(ms); }

uint8_t RomGlyphRow(uint8_t character, uint8_t row) {
  return RomFont[(character & 127) * 8 + (row & 7)];
}

uint32_t Random(uint32_t n) {
  // This is a linear congruential step modulo 2^32, with wrap-around from unsigned arithmetic.
  Machine.randomState = Machine.randomState * 134775813u + 1u;
  // Scales the state into 0..n-1 through the top 32 bits of state*n; state 2^31 with n 10 gives 5,
  // and n 0 always gives 0.
  return static_cast<uint32_t>((static_cast<uint64_t>(Machine.randomState) * n) >> 32);
}

namespace {

size_t MemoryLimit = 0;

}  // namespace

void LimitMemory(size_t bytes) { MemoryLimit = bytes; }

uint8_t* ObtainMemory(size_t bytes) {
  static size_t obtained = 0;
  // With limit 1000 and 600 already obtained, a request for 500 gets nullptr.
  if (MemoryLimit != 0 && obtained + bytes > MemoryLimit) return nullptr;
  auto* block = static_cast<uint8_t*>(std::calloc(bytes, 1));
  // Only blocks that were actually allocated count against the limit.
  if (block != nullptr) obtained += bytes;
  return block;
}
