#pragma once

// Fills `Texture` from the program's generator, column by column, with the
// odd values 5 to 67 (greys of the promo's palette).
void FillTexture();
