// Kept apart from the rest of the backend: Xlib's headers define names (None, Bool, Status...)
// that clash with the engine's.
#include "engine/platform/sdl/WindowSystem.h"

#ifdef TW_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace tw {

bool WindowSystemDoesFullscreen(SDL_Window* window) {
#ifdef TW_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // Without X11 under the window, or when SDL cannot tell, full screen counts as supported.
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
  ::Display* d = info.info.x11.display;
  // True asks only for atoms that already exist: None means no client has ever used the name on
  // this server, so no window manager can have announced it.
  const Atom supported = XInternAtom(d, "_NET_SUPPORTED", True);
  const Atom fullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", True);
  if (supported == None || fullscreen == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, DefaultRootWindow(d), supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after,
                         &data) != Success || data == nullptr) {
    return false;
  }
  bool found = false;
  if (format == 32) {
    // Xlib hands 32-bit items over as an array of longs, even where a long has 64 bits, which is
    // why the data can be read as Atoms.
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == fullscreen;
  }
  XFree(data);
  return found;
#else
  (void)window;
  return true;
#endif
}

}  // namespace tw
