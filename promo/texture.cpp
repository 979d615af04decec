/*
 * The loops take the generator's draws column by column; swapping them changes the texture.
 */
#include "promo/texture.h"

#include "machine/services.h"
#include "promo/state.h"

void FillTexture() {
  for (int x = 0; x < 32; ++x)
    for (int y = 0; y < 32; ++y) Texture[32 * y + x] = static_cast<uint8_t>(2 * Random(32) + 5);
}
