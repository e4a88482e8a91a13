#pragma once
#include <SDL.h>

namespace tw {

/// False on an X server whose window manager does not say it does full screen (or that has none,
/// like a virtual server for tests): there SDL's full screen only pretends, changing its own idea
/// of the window's size and nothing on screen. True everywhere else.
bool WindowSystemDoesFullscreen(SDL_Window* window);

}  // namespace tw
