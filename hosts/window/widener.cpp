// The server's half of the window's scaling, on SDL's own X connection: the
// picture at its own width in a shared-memory pixmap, and a RENDER picture
// of it with a nearest-pixel transform that repeats each column k times.
#include "hosts/window/widener.h"

#include <SDL_syswm.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Whether the display is this machine's, where shared memory can reach it.
bool LocalDisplay(const char* name) {
  return name != nullptr &&
         (name[0] == ':' || name[0] == '/' || std::strncmp(name, "unix:", 5) == 0);
}

bool AttachFailed = false;
int NoteAttachError(Display*, XErrorEvent*) {
  AttachFailed = true;
  return 0;
}

}  // namespace

struct Widener::Server {
  Display* display = nullptr;
  Window window = 0;
  XRenderPictFormat* format = nullptr;
  Picture windowPicture = 0;
  // The rows, in memory the server reads, as a pixmap and its picture.
  XShmSegmentInfo shm{};
  Pixmap pixmap = 0;
  Picture pixmapPicture = 0;
  int width = 0;   // of the picture
  int height = 0;  // of the rows: the window's picture height
  int rect[4] = {};
  // A copy sent since the last question; the question asked after the
  // last copy, whose answer means the server has read the rows.
  bool copied = false;
  bool asked = false;
  xcb_get_input_focus_cookie_t question{};

  // Waits for the answer to the question asked after the last copy.
  void WaitForCopy() {
    if (!asked) return;
    std::free(xcb_get_input_focus_reply(XGetXCBConnection(display), question, nullptr));
    asked = false;
  }

  void FreeRows() {
    WaitForCopy();
    if (pixmapPicture != 0) XRenderFreePicture(display, pixmapPicture);
    if (pixmap != 0) XFreePixmap(display, pixmap);
    if (shm.shmaddr != nullptr) {
      XShmDetach(display, &shm);
      XSync(display, False);  // the server lets go before the memory does
      shmdt(shm.shmaddr);
    }
    pixmapPicture = 0;
    pixmap = 0;
    shm = {};
    width = height = 0;
  }

  bool MakeRows(int newWidth, int newHeight) {
    FreeRows();
    const size_t bytes = static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight) * 4;
    shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shm.shmid < 0) return false;
    void* address = shmat(shm.shmid, nullptr, 0);
    // shmat's documented failure value.
    if (address == reinterpret_cast<void*>(-1)) {  // NOLINT(performance-no-int-to-ptr)
      shmctl(shm.shmid, IPC_RMID, nullptr);
      shm = {};
      return false;
    }
    shm.shmaddr = static_cast<char*>(address);
    shm.readOnly = False;
    // The server's refusal comes as an X error, which would otherwise end
    // the process.
    XSync(display, False);
    AttachFailed = false;
    const auto previous = XSetErrorHandler(NoteAttachError);
    XShmAttach(display, &shm);
    XSync(display, False);
    XSetErrorHandler(previous);
    shmctl(shm.shmid, IPC_RMID, nullptr);  // gone once both sides let go
    if (AttachFailed) {
      shmdt(shm.shmaddr);
      shm = {};
      return false;
    }
    pixmap = XShmCreatePixmap(display, window, shm.shmaddr, &shm, static_cast<unsigned>(newWidth),
                              static_cast<unsigned>(newHeight), 24);
    pixmapPicture = XRenderCreatePicture(display, pixmap, format, 0, nullptr);
    XRenderSetPictureFilter(display, pixmapPicture, FilterNearest, nullptr, 0);
    width = newWidth;
    height = newHeight;
    return true;
  }

  // The window's pixel x reads the picture's pixel x * width / rect[2].
  void Stretch(int windowWidth) {
    const XFixed step =
        static_cast<XFixed>((int64_t{width} * 65536 + windowWidth / 2) / windowWidth);
    XTransform transform = {{{step, 0, 0}, {0, XDoubleToFixed(1), 0}, {0, 0, XDoubleToFixed(1)}}};
    XRenderSetPictureTransform(display, pixmapPicture, &transform);
  }
};

Widener::Widener() = default;

Widener::~Widener() { Close(); }

bool Widener::Open(SDL_Window* window) {
  Close();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  Bool sharedPixmaps = False;
  XWindowAttributes attributes;
  if (!LocalDisplay(XDisplayString(display)) || !XRenderQueryExtension(display, &event, &error) ||
      !XShmQueryVersion(display, &major, &minor, &sharedPixmaps) || !sharedPixmaps ||
      XShmPixmapFormat(display) != ZPixmap ||
      XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0)
    return false;
  const Visual* visual = attributes.visual;
  if (attributes.depth != 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
      visual->blue_mask != 0xFF)
    return false;
  // 32 bits for each pixel of depth 24, rows without padding.
  int formats = 0;
  bool wholeWords = false;
  if (XPixmapFormatValues* list = XListPixmapFormats(display, &formats)) {
    for (int i = 0; i < formats; ++i)
      if (list[i].depth == 24) wholeWords = list[i].bits_per_pixel == 32;
    XFree(list);
  }
  XRenderPictFormat* format = XRenderFindVisualFormat(display, attributes.visual);
  if (!wholeWords || format == nullptr) return false;
  server_ = std::make_unique<Server>();
  server_->display = display;
  server_->window = info.info.x11.window;
  server_->format = format;
  server_->windowPicture = XRenderCreatePicture(display, server_->window, format, 0, nullptr);
  return true;
}

void Widener::Close() {
  if (server_ == nullptr) return;
  server_->FreeRows();
  XRenderFreePicture(server_->display, server_->windowPicture);
  XFlush(server_->display);
  server_.reset();
}

uint32_t* Widener::Rows(int sourceWidth, const int rect[4]) {
  if (server_ == nullptr || sourceWidth <= 0 || rect[2] <= 0 || rect[3] <= 0 ||
      rect[2] % sourceWidth != 0)
    return nullptr;
  Server& s = *server_;
  if (s.width != sourceWidth || s.height != rect[3]) {
    if (!s.MakeRows(sourceWidth, rect[3])) {
      // Not tried again every frame: SDL's surface draws from now on.
      Close();
      return nullptr;
    }
    s.rect[2] = 0;
  }
  if (s.rect[2] != rect[2]) s.Stretch(rect[2]);
  for (int i = 0; i < 4; ++i) s.rect[i] = rect[i];
  s.WaitForCopy();
  return reinterpret_cast<uint32_t*>(s.shm.shmaddr);
}

void Widener::Black(int windowWidth, int windowHeight) {
  if (server_ == nullptr) return;
  const int* r = server_->rect;
  // Above, below, left and right of the picture.
  const XRectangle bars[4] = {
      {0, 0, static_cast<unsigned short>(windowWidth), static_cast<unsigned short>(r[1])},
      {0, static_cast<short>(r[1] + r[3]), static_cast<unsigned short>(windowWidth),
       static_cast<unsigned short>(windowHeight - r[1] - r[3])},
      {0, static_cast<short>(r[1]), static_cast<unsigned short>(r[0]),
       static_cast<unsigned short>(r[3])},
      {static_cast<short>(r[0] + r[2]), static_cast<short>(r[1]),
       static_cast<unsigned short>(windowWidth - r[0] - r[2]), static_cast<unsigned short>(r[3])}};
  const XRenderColor black{0, 0, 0, 0xFFFF};
  XRenderFillRectangles(server_->display, PictOpSrc, server_->windowPicture, &black, bars, 4);
}

void Widener::Copy(int first, int end) {
  if (server_ == nullptr || server_->pixmap == 0 || end <= first) return;
  Server& s = *server_;
  XRenderComposite(s.display, PictOpSrc, s.pixmapPicture, 0, s.windowPicture, 0, first, 0, 0,
                   s.rect[0], s.rect[1] + first, static_cast<unsigned>(s.rect[2]),
                   static_cast<unsigned>(end - first));
  s.copied = true;
}

void Widener::Send() {
  if (server_ == nullptr) return;
  Server& s = *server_;
  if (s.copied) {
    s.question = xcb_get_input_focus(XGetXCBConnection(s.display));
    s.asked = true;
    s.copied = false;
  }
  XFlush(s.display);
  xcb_flush(XGetXCBConnection(s.display));
}
