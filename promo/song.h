// The promo's song: an HSC module assembled at build time from
// content/song.hsct.
#pragma once

#include <cstdint>

inline constexpr int kPromoSongBytes = 7347;
extern const uint8_t PromoSong[kPromoSongBytes];
