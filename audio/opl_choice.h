// Which of AdPlug's OPL emulators renders the music: Nuked OPL3 (the most
// faithful, the default), the DOSBox "Woody" core, or MAME's OPL2 (the
// cheapest). The command line's --opl picks one.
#pragma once

#include <cstdint>

enum class OplEmulator : uint8_t { kNuked, kWoody, kMame };
