// The reader's song: an HSC module assembled at build time from
// content/song.hsct.
#pragma once

#include <cstdint>

inline constexpr int kReaderSongBytes = 11955;
extern const uint8_t ReaderSong[kReaderSongBytes];
