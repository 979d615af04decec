// A program of the GUI subsystem gets no console window when started from
// Explorer. Started from a console, it takes its parent's, before main(),
// so that --help, --version, the headless harness and the end screen's
// text reach it; streams a caller redirected (> file, a pipe) stay as they
// are. The console then takes UTF-8 and the ANSI colours the end screen
// uses.
#include <windows.h>

#include <cstdio>

namespace {

bool Unset(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

struct ParentConsole {
  ParentConsole() {
    const bool out = Unset(STD_OUTPUT_HANDLE);
    const bool err = Unset(STD_ERROR_HANDLE);
    if (!(out || err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (out) (void)std::freopen("CONOUT$", "w", stdout);
    if (err) (void)std::freopen("CONOUT$", "w", stderr);
    if (Unset(STD_INPUT_HANDLE)) (void)std::freopen("CONIN$", "r", stdin);
    SetConsoleOutputCP(CP_UTF8);
    HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(console, &mode)) SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
};

const ParentConsole Attached;

}  // namespace
