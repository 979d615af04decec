// The home board's telephone number: the one setting shared by the form's
// upload screen and file, and the promo's closing message. Fictional.
#pragma once

inline constexpr char kHomeBoardNumber[] = "+99-21-5550147";
static_assert(sizeof(kHomeBoardNumber) - 1 == 14, "the number is +CC-AA-NNNNNNN");
