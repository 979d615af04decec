// The browser edition compiles only the parts of AdPlug the music uses. Its
// player asks this database about a song; the full library's adplug.cpp,
// which would bring every format's player along, is where it usually lives.
#include <adplug/adplug.h>

CAdPlugDatabase* CAdPlug::database = nullptr;
