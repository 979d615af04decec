/*
 * Runs a private Xvfb server for the windowed tests and acts on its windows through one Xlib
 * connection. Start forks Xvfb, reads the display number it chooses from a pipe, opens the
 * connection kept in display_, and can start evilwm and wait until it takes the root. Start must
 * succeed before any other method is called, because they all use that connection. Requests are
 * followed by XSync so the server has handled them before the test looks. The Wait methods poll
 * every 50 ms against a steady-clock deadline. The destructor closes the connection, then stops
 * the manager, then the server.
 */
#include "tests/xvfb_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "tests/child_process.h"
#include "tests/run_util.h"

namespace {

// display_ is kept as void* so the header needs no Xlib include; this casts it back.
Display* X(void* display) { return static_cast<Display*>(display); }

// A window that goes away under our feet is not the test's failure.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Steady-clock seconds, so deadlines are not moved by changes to the wall clock.
double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Depth-first search from `at` that returns the first window in tree order whose WM_NAME equals
// `title`. It also descends into a window manager's frames, which are parents of the program's
// window. Returns 0 when nothing matches or when XQueryTree fails.
Window FindByName(Display* display, Window at, const std::string& title) {
  char* name = nullptr;
  if (XFetchName(display, at, &name) != 0 && name != nullptr) {
    const bool match = title == name;
    XFree(name);
    if (match) return at;
  }
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, at, &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  // The loop stops at the first child subtree that yields a match.
  for (unsigned i = 0; i < count && found == 0; ++i) found = FindByName(display, children[i], title);
  if (children != nullptr) XFree(children);
  return found;
}

// SIGTERM followed by a blocking waitpid reaps the child. Setting pid to -1 makes a later call,
// such as the destructor's, do nothing.
void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace

TestDisplay::~TestDisplay() {
  if (display_ != nullptr) XCloseDisplay(X(display_));
  Stop(manager_);
  Stop(server_);
}

bool TestDisplay::Start(bool windowManager, std::string& why) {
  if (!OnPath("Xvfb")) {
    why = "Xvfb is not installed";
    return false;
  }
  // Xvfb picks a free display itself and writes its number to the pipe.
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    why = "no pipe";
    return false;
  }
  // The write end's number is passed as text; the descriptor stays open across fork and exec, so
  // Xvfb writes to it directly.
  const std::string fd = std::to_string(pipeEnds[1]);
  server_ = fork();
  // In the child, stdio goes to /dev/null so server chatter does not mix with test output. If exec
  // fails, _exit(127) closes the pipe with no digits written, and the parent reports "Xvfb did not
  // start".
  if (server_ == 0) {
    close(pipeEnds[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent closes its write end so that read sees end of file once Xvfb closes its own copy. A
  // failed fork (server_ -1) ends the same way, with an empty number.
  close(pipeEnds[1]);
  std::string number;
  pollfd wait{pipeEnds[0], POLLIN, 0};
  char c = 0;
  while (poll(&wait, 1, 15000) > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipeEnds[0]);
  if (number.empty()) {
    why = "Xvfb did not start";
    return false;
  }
  name_ = ":" + number;
  // The handler is process-wide and is set before the connection opens, so X errors from later
  // calls return 0 instead of reaching Xlib's default handler.
  XSetErrorHandler(IgnoreErrors);
  display_ = XOpenDisplay(name_.c_str());
  if (display_ == nullptr) {
    why = "cannot connect to Xvfb on " + name_;
    return false;
  }
  // Without evilwm on the path, Start still succeeds and managerFailure_ stays empty, so
  // ManagerFailure reports nothing.
  if (windowManager && OnPath("evilwm")) {
    // evilwm's own font, "variable", is Helvetica, which only the 75 and
    // 100 dpi font packages bring; without it evilwm ends at once. "fixed"
    // is built into every X server.
    const std::string dir = MakeTempDir("evilwm");
    manager_ = StartIn(dir, {"evilwm", "--fn", "fixed"}, {"DISPLAY=" + name_});
    // Start still returns true on this failure; the fixture's SetUp turns the non-empty
    // managerFailure_ into a test failure.
    if (!WaitForManager(15)) {
      managerFailure_ = "evilwm did not take over the screen of " + name_;
      Stop(manager_);
    }
  }
  return true;
}

// A window manager is there once a client redirects the root's children.
bool TestDisplay::WaitForManager(double seconds) {
  const double end = Seconds() + seconds;
  do {
    XWindowAttributes root{};
    if (XGetWindowAttributes(X(display_), DefaultRootWindow(X(display_)), &root) != 0 &&
        (root.all_event_masks & SubstructureRedirectMask) != 0)
      return true;
    // WNOHANG reaps an evilwm that has already exited. Clearing manager_ stops the later Stop from
    // signalling a pid that has been reaped.
    if (waitpid(manager_, nullptr, WNOHANG) == manager_) {
      manager_ = -1;
      return false;
    }
    Pause(0.05);
  } while (Seconds() < end);
  return false;
}

// A window with the right title that is not yet viewable does not count, so polling goes on until
// it is mapped or the deadline passes.
unsigned long TestDisplay::WaitForWindow(const std::string& title, double seconds) {
  const double end = Seconds() + seconds;
  do {
    const Window found = FindByName(X(display_), DefaultRootWindow(X(display_)), title);
    if (found != 0) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(X(display_), found, &attributes) != 0 && attributes.map_state == IsViewable)
        return found;
    }
    Pause(0.05);
  } while (Seconds() < end);
  return 0;
}

std::string TestDisplay::Title(unsigned long window) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(X(display_), window, &name) != 0 && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

// Both sizes stay 0 unless the hints exist and carry the PMinSize flag.
void TestDisplay::MinimumSize(unsigned long window, int& width, int& height) {
  XSizeHints hints{};
  long supplied = 0;
  width = height = 0;
  if (XGetWMNormalHints(X(display_), window, &hints, &supplied) != 0 && (hints.flags & PMinSize) != 0) {
    width = hints.min_width;
    height = hints.min_height;
  }
}

// When XGetWindowAttributes fails, the zeroed attributes yield 0 x 0.
void TestDisplay::Size(unsigned long window, int& width, int& height) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(X(display_), window, &attributes);
  width = attributes.width;
  height = attributes.height;
}

bool TestDisplay::WaitForSize(unsigned long window, int width, int height, double seconds) {
  const double end = Seconds() + seconds;
  do {
    int w = 0;
    int h = 0;
    Size(window, w, h);
    if (w == width && h == height) return true;
    Pause(0.05);
  } while (Seconds() < end);
  return false;
}

// XSync only waits until the server has processed the request, not until the window has the new
// size; WaitForSize is the way to observe that.
void TestDisplay::Resize(unsigned long window, int width, int height) {
  XResizeWindow(X(display_), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(X(display_), False);
}

void TestDisplay::Unmap(unsigned long window) {
  XUnmapWindow(X(display_), window);
  XSync(X(display_), False);
}

void TestDisplay::Map(unsigned long window) {
  XMapWindow(X(display_), window);
  XSync(X(display_), False);
}

void TestDisplay::Focus(unsigned long window) {
  XRaiseWindow(X(display_), window);
  XSetInputFocus(X(display_), window, RevertToParent, CurrentTime);
  XSync(X(display_), False);
}

// The test's own 60x60 window is created once and reused. It waits up to 100 × 20 ms = 2 s to
// become viewable, and focuses it afterwards either way.
void TestDisplay::FocusOwnWindow() {
  Display* display = X(display_);
  if (own_ == 0) {
    own_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 60, 60, 0, 0, 0);
    XStoreName(display, own_, "test-focus");
    XMapWindow(display, own_);
    XSync(display, False);
    for (int tries = 0; tries < 100; ++tries) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, own_, &attributes) != 0 && attributes.map_state == IsViewable) break;
      Pause(0.02);
    }
  }
  Focus(own_);
}

// A WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, sent straight to the window. With
// NoEventMask it goes to the client that created the window, not to the window manager.
void TestDisplay::Close(unsigned long window) {
  Display* display = X(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

// An empty 0 x 0 Picture is returned when the attributes or the image cannot be read.
Picture TestDisplay::Grab(unsigned long window) {
  Picture picture;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(X(display_), window, &attributes) == 0) return picture;
  XImage* image = XGetImage(X(display_), window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return picture;
  picture.width = attributes.width;
  picture.height = attributes.height;
  picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      picture.pixels[static_cast<size_t>(y * picture.width + x)] =
          static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
  XDestroyImage(image);
  return picture;
}

// Each whitespace-separated word of `keys` becomes its own xdotool argument. For example,
// Keys("key", "alt+Return F11") runs "xdotool key --delay 60 alt+Return F11". Returns true only
// when xdotool exits with status 0.
bool TestDisplay::Keys(const std::string& action, const std::string& keys) {
  std::vector<std::string> argv = {"xdotool", action, "--delay", "60"};
  std::istringstream words(keys);
  std::string key;
  while (words >> key) argv.push_back(key);
  const std::string dir = MakeTempDir("xdotool");
  return RunWith(dir, argv, {"DISPLAY=" + name_}, 20).status == 0;
}
