// What the game does when its display goes: the window destroyed by another
// program, or the X server gone. Xlib's own handlers print and call exit()
// from inside whatever SDL call met the trouble; the mixer's, the loader's and
// the vibration's threads are still running then, and a joinable std::thread
// destroyed at exit ends the process through std::terminate, with a core and
// the settings unsaved. Ours only take note, and waitEvent then ends the game
// as a close does.
//
// Xlib is reached through the copy SDL has loaded (its headers come with SDL's
// own): the game links no X library of its own, and a Wayland session loads none.
#include <dlfcn.h>

#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sdl/sdl_internal.h"

namespace platform::sdl {

namespace {

std::atomic<DisplayLoss> loss{DisplayLoss::none};
std::string displayName;  // as the environment gave it, for the line

void noteLoss(DisplayLoss what) {
  DisplayLoss none = DisplayLoss::none;
  loss.compare_exchange_strong(none, what);
}

#if defined(SDL_VIDEO_DRIVER_X11)

Display* ourDisplay = nullptr;
Window ourWindow = 0;
using GetWindowAttributes = Status (*)(Display*, Window, XWindowAttributes*);
GetWindowAttributes getWindowAttributes = nullptr;
// The first error that was no sign of the window's end, until it is said.
std::string otherError;
bool otherErrorNoted = false;

// Requests naming the window after it has gone are what a destroyed window
// looks like from here (SDL's own calls that expect errors set handlers of
// their own around them). Anything else the game survives, and says once.
int onError(Display*, XErrorEvent* e) {
  if ((e->error_code == BadWindow || e->error_code == BadDrawable) && e->resourceid == ourWindow) {
    noteLoss(DisplayLoss::windowGone);
  } else if (!otherErrorNoted) {
    otherErrorNoted = true;
    char what[64];
    std::snprintf(what, sizeof what, "X error %d, request %d.%d", e->error_code, e->request_code, e->minor_code);
    otherError = what;
  }
  return 0;
}

bool connectionLossReturns = false;  // the exit hook below is in place

// The connection is gone. Returning from both hooks makes the Xlib call fail
// instead of ending the process; every later call fails at once. A libX11
// without the exit hook would exit() here, into std::terminate: the line is
// said and the process ends as it stands, unsaved but without an abort.
int onConnectionLost(Display*) {
  noteLoss(DisplayLoss::serverGone);
  if (!connectionLossReturns) {
    std::fprintf(stderr, "%s\n", displayLossLine().c_str());
    std::_Exit(1);
  }
  return 0;
}
void onConnectionLostExit(Display*, void*) {}

// With the connection gone, the extensions' libraries find every extension
// missing and say so, a line a call (the renderer's shared-memory images
// among them): the game's own line says it all.
using ExtensionErrorHandler = int (*)(Display*, const char* extension, const char* reason);
ExtensionErrorHandler extensionErrorBefore = nullptr;
int onExtensionError(Display* display, const char* extension, const char* reason) {
  if (loss.load() == DisplayLoss::none && extensionErrorBefore) return extensionErrorBefore(display, extension, reason);
  return 0;
}

#endif

}  // namespace

void watchDisplay(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return;
  using SetError = XErrorHandler (*)(XErrorHandler);
  using SetIOError = XIOErrorHandler (*)(XIOErrorHandler);
  using SetIOErrorExit = void (*)(Display*, XIOErrorExitHandler, void*);
  auto setError = reinterpret_cast<SetError>(::dlsym(x11, "XSetErrorHandler"));
  auto setIOError = reinterpret_cast<SetIOError>(::dlsym(x11, "XSetIOErrorHandler"));
  // Since libX11 1.7 (see onConnectionLost for before it).
  auto setIOErrorExit = reinterpret_cast<SetIOErrorExit>(::dlsym(x11, "XSetIOErrorExitHandler"));
  getWindowAttributes = reinterpret_cast<GetWindowAttributes>(::dlsym(x11, "XGetWindowAttributes"));
  ourDisplay = info.info.x11.display;
  ourWindow = info.info.x11.window;
  const char* name = DisplayString(info.info.x11.display);
  displayName = name ? name : "";
  if (setError) setError(onError);
  if (setIOError) setIOError(onConnectionLost);
  if (setIOErrorExit) setIOErrorExit(info.info.x11.display, onConnectionLostExit, nullptr);
  connectionLossReturns = setIOErrorExit != nullptr;
  if (void* xext = ::dlopen("libXext.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
    using SetExtensionError = ExtensionErrorHandler (*)(ExtensionErrorHandler);
    if (auto set = reinterpret_cast<SetExtensionError>(::dlsym(xext, "XSetExtensionErrorHandler")))
      extensionErrorBefore = set(onExtensionError);
    ::dlclose(xext);
  }
  // The window's DestroyNotify: a window destroyed while no request of the
  // game's names it (suspended, nothing drawn) is seen all the same.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  ::dlclose(x11);  // SDL keeps it loaded
#else
  (void)window;
#endif
}

void noteSystemEvent(const SDL_SysWMmsg& msg) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (msg.subsystem == SDL_SYSWM_X11 && msg.msg.x11.event.type == DestroyNotify &&
      msg.msg.x11.event.xdestroywindow.window == ourWindow && ourWindow != 0)
    noteLoss(DisplayLoss::windowGone);
#else
  (void)msg;
#endif
}

DisplayLoss displayLoss() { return loss.load(); }

void sayDisplayTrouble() {
#if defined(SDL_VIDEO_DRIVER_X11)
  // An extension's request on the window (a buffer swap) fails in words of
  // its own when the window has gone, and may do so before the server's word
  // that it has is read: asked whether the window stands, the server answers
  // BadWindow then, which the handler takes as the window's end.
  if (otherError.empty()) return;
  XWindowAttributes attributes;
  if (loss.load() == DisplayLoss::none && getWindowAttributes)
    getWindowAttributes(ourDisplay, ourWindow, &attributes);
  if (loss.load() == DisplayLoss::none)
    std::fprintf(stderr, "skylance: display %s refused a request (%s); the game goes on\n", displayName.c_str(),
                 otherError.c_str());
  otherError.clear();
#endif
}

std::string displayLossLine() {
  const std::string display = displayName.empty() ? std::string("its display") : "display " + displayName;
  switch (loss.load()) {
    case DisplayLoss::windowGone:
      return "skylance: the game's window on " + display +
             " was destroyed by another program; the game ends as on a close";
    case DisplayLoss::serverGone:
      return "skylance: the connection to " + display + " was lost; the game ends as on a close";
    case DisplayLoss::none:
      break;
  }
  return {};
}

}  // namespace platform::sdl
