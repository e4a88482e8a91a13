#pragma once
#include <vector>

#include <SDL.h>

#include "engine/core/Math.h"

namespace tw {

/// A point of the window (screen points, origin top-left, as SDL's mouse events give it) in canvas
/// units (origin bottom-left, y up). On a high-DPI screen the drawable has more pixels than the
/// window has points; the picture fills the drawable at any shape, in units at least the 1920 x
/// 1080 reference in both directions.
Vector2 WindowPointToCanvas(float x, float y, int windowW, int windowH, int drawableW, int drawableH);

/// Where a window of `place`'s size opens: at `place` when enough of it (its title bar's strip
/// along the top) lies on one of the `displays` to be grabbed, else centred on the first display;
/// a window larger than that display is shrunk to fit it. No displays: `place` as it is.
SDL_Rect PlaceOnDisplays(SDL_Rect place, const std::vector<SDL_Rect>& displays);

}  // namespace tw
