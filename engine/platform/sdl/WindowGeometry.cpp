#include "engine/platform/sdl/WindowGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"

namespace tw {

Vector2 WindowPointToCanvas(float x, float y, int windowW, int windowH, int drawableW, int drawableH) {
  const float kx = static_cast<float>(std::max(1, drawableW)) / static_cast<float>(std::max(1, windowW));
  const float ky = static_cast<float>(std::max(1, drawableH)) / static_cast<float>(std::max(1, windowH));
  // The picture fills the drawable: its units are the reference canvas stretched along the longer
  // side (as Screen lays the UI out).
  const float dw = static_cast<float>(std::max(1, drawableW)), dh = static_cast<float>(std::max(1, drawableH));
  const float unit = std::min(dw / Screen::kReferenceWidth, dh / Screen::kReferenceHeight);
  return {x * kx / unit, (dh - y * ky) / unit};
}

SDL_Rect PlaceOnDisplays(SDL_Rect place, const std::vector<SDL_Rect>& displays) {
  if (displays.empty()) return place;
  // The strip a player grabs to move the window: its top, less the corners.
  constexpr int kGrip = 32;
  const SDL_Rect grip{place.x + kGrip, place.y, std::max(1, place.w - 2 * kGrip), kGrip};
  for (const SDL_Rect& d : displays) {
    SDL_Rect seen;
    if (SDL_IntersectRect(&grip, &d, &seen) == SDL_TRUE && seen.w >= std::min(grip.w, 2 * kGrip) && seen.h >= kGrip / 2) {
      return place;
    }
  }
  const SDL_Rect& d = displays.front();
  SDL_Rect r{0, 0, std::min(place.w, d.w), std::min(place.h, d.h)};
  r.x = d.x + (d.w - r.w) / 2;
  r.y = d.y + (d.h - r.h) / 2;
  return r;
}

}  // namespace tw
