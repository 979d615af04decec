// Where there is no X server (Windows), nothing widens the picture: the
// window's views never open the widener and draw it themselves.
#include "hosts/window/widener.h"

struct Widener::Server {};

Widener::Widener() = default;
Widener::~Widener() = default;

bool Widener::Open(SDL_Window*) { return false; }

void Widener::Close() {}

uint32_t* Widener::Rows(int, const int[4]) { return nullptr; }

void Widener::Black(int, int) {}

void Widener::Copy(int, int) {}

void Widener::Send() {}
