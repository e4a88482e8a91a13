#include "engine/platform/sdl/WindowGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"

namespace tw {

SDL_FRect LetterboxCanvas(int width, int height) {
  const float fw = static_cast<float>(std::max(1, width)), fh = static_cast<float>(std::max(1, height));
  const float vw = std::min(fw, fh * 16.0f / 9.0f), vh = vw * 9.0f / 16.0f;
  return {std::floor((fw - vw) / 2), std::floor((fh - vh) / 2), vw, vh};
}

Vector2 WindowPointToCanvas(float x, float y, int windowW, int windowH, int drawableW, int drawableH) {
  const float kx = static_cast<float>(std::max(1, drawableW)) / static_cast<float>(std::max(1, windowW));
  const float ky = static_cast<float>(std::max(1, drawableH)) / static_cast<float>(std::max(1, windowH));
  const SDL_FRect v = LetterboxCanvas(drawableW, drawableH);
  return {(x * kx - v.x) / v.w * Canvas::kWidth, (1 - (y * ky - v.y) / v.h) * Canvas::kHeight};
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
