// What every .exe does before main(). Files, pipes and the standard streams
// take bytes as they are, with no CR added before LF, so that traces,
// dumps and output come out as on Linux, byte for byte.
//
// A program of the GUI subsystem gets no console window when started from
// Explorer. Started from a console, it takes its parent's,
// so that --help, --version, the headless harness and the end screen's
// text reach it; streams a caller redirected (> file, a pipe) stay as they
// are. The console then takes UTF-8 and the ANSI colours the end screen
// uses.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace {

bool Unset(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

struct Startup {
  std::FILE* const kStreams[3] = {stdin, stdout, stderr};

  Startup() {
    _fmode = _O_BINARY;
    AttachParentConsole();
    for (std::FILE* stream : kStreams) (void)_setmode(_fileno(stream), _O_BINARY);
  }

  static void AttachParentConsole() {
    const bool out = Unset(STD_OUTPUT_HANDLE);
    const bool err = Unset(STD_ERROR_HANDLE);
    if (!(out || err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (out) (void)std::freopen("CONOUT$", "w", stdout);
    if (err) (void)std::freopen("CONOUT$", "w", stderr);
    if (Unset(STD_INPUT_HANDLE)) (void)std::freopen("CONIN$", "r", stdin);
    SetConsoleOutputCP(CP_UTF8);
    auto console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
    DWORD mode = 0;
    if (GetConsoleMode(console, &mode)) SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
};

const Startup Started;

}  // namespace
