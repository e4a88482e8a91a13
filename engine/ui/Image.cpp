/*
 * Turns an image's settings into textured triangles appended to a UIMesh. BuildMesh picks the
 * sprite, optionally shrinks the rectangle to the sprite's proportions, then takes one of three
 * routes: nine patches, a single quad (whole or cut along one axis), or a radial fan. Canvas y
 * grows upwards while page v grows downwards, so each route pairs the lower y with the larger v.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace tw {
namespace {

void Quad(UIMesh& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color c) {
  // (u0, v0) is the picture's top-left in page pixels; y grows upwards on the canvas.
  const int base = static_cast<int>(m.vertices.size());
  // Corners run bottom-left, bottom-right, top-right, top-left; the two triangles share the
  // diagonal from the first to the third.
  m.vertices.push_back({{x0, y0}, {u0, v1}, c});
  m.vertices.push_back({{x1, y0}, {u1, v1}, c});
  m.vertices.push_back({{x1, y1}, {u1, v0}, c});
  m.vertices.push_back({{x0, y1}, {u0, v0}, c});
  for (int i : {0, 1, 2, 0, 2, 3}) m.indices.push_back(base + i);
}

// The point where a ray from the rect's centre at `angle` (radians, from +x) leaves the rect.
Vector2 RayToEdge(const Rect& r, float angle) {
  const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  const float dx = std::cos(angle), dy = std::sin(angle);
  // The nearer of the vertical and horizontal sides stops the ray. For a 200 x 100 rect at 45
  // degrees the limits are about 141 and 71, so it leaves through the top, 50 right of and 50
  // above the centre. Near-zero components are skipped to avoid dividing by zero; sine and cosine
  // are never both that small.
  float t = 1e30f;
  if (std::fabs(dx) > 1e-6f) t = std::min(t, (r.w / 2) / std::fabs(dx));
  if (std::fabs(dy) > 1e-6f) t = std::min(t, (r.h / 2) / std::fabs(dy));
  return {cx + dx * t, cy + dy * t};
}

}  // namespace

void Image::BuildMesh(const Rect& rectIn, Color c, UIMesh& out) const {
  const Sprite* s = activeSprite();
  if (s == nullptr) s = Sprites::White();
  // Set even when the empty-rectangle check below returns without adding geometry.
  out.texture = s->texture;
  Rect r = rectIn;
  if (r.w <= 0 || r.h <= 0) return;
  const float u0 = static_cast<float>(s->x), v0 = static_cast<float>(s->y);
  const float u1 = u0 + static_cast<float>(s->w), v1 = v0 + static_cast<float>(s->h);
  if (preserveAspect && s->w > 0 && s->h > 0) {
    const float aspect = static_cast<float>(s->w) / static_cast<float>(s->h);
    // Shrinks the side that is too long and centres the result: a 32 x 16 sprite in a 100 x 100
    // rect has aspect 2, so the height becomes 50 and y moves up by 25.
    if (r.w / r.h > aspect) {
      const float w = r.h * aspect;
      r.x += (r.w - w) / 2;
      r.w = w;
    } else {
      const float h = r.w / aspect;
      r.y += (r.h - h) / 2;
      r.h = h;
    }
  }
  Type t = type;
  if (t == Type::Auto) t = s->HasBorder() ? Type::Sliced : Type::Simple;

  if (t == Type::Sliced && s->HasBorder()) {
    // Borders: left, top, right, bottom in sprite pixels; shrunk evenly when the rect is small.
    float bl = static_cast<float>(s->border[0]) * pixelScale, bt = static_cast<float>(s->border[1]) * pixelScale;
    float br = static_cast<float>(s->border[2]) * pixelScale, bb = static_cast<float>(s->border[3]) * pixelScale;
    // Two borders of 48 in a width of 60 give k = 0.625 and become 30 each, so they meet without
    // crossing. Only positions shrink; the texture coordinates below still span the full borders.
    if (bl + br > r.w && bl + br > 0) {
      const float k = r.w / (bl + br);
      bl *= k;
      br *= k;
    }
    if (bt + bb > r.h && bt + bb > 0) {
      const float k = r.h / (bt + bb);
      bt *= k;
      bb *= k;
    }
    const float xs[4] = {r.x, r.x + bl, r.x + r.w - br, r.x + r.w};
    const float ys[4] = {r.y, r.y + bb, r.y + r.h - bt, r.y + r.h};
    const float us[4] = {u0, u0 + static_cast<float>(s->border[0]), u1 - static_cast<float>(s->border[2]), u1};
    // Page v grows downwards while canvas y grows upwards.
    const float vs[4] = {v1, v1 - static_cast<float>(s->border[3]), v0 + static_cast<float>(s->border[1]), v0};
    for (int iy = 0; iy < 3; ++iy) {
      for (int ix = 0; ix < 3; ++ix) {
        // Skips patches without area, such as the middle column when the borders were shrunk to
        // meet.
        if (xs[ix + 1] <= xs[ix] || ys[iy + 1] <= ys[iy]) continue;
        Quad(out, xs[ix], ys[iy], xs[ix + 1], ys[iy + 1], us[ix], vs[iy + 1], us[ix + 1], vs[iy], c);
      }
    }
    return;
  }

  // A Sliced image whose sprite has no border also ends up here, as does a Filled one that is
  // full.
  if (t != Type::Filled || fillAmount >= 1) {
    Quad(out, r.x, r.y, r.x + r.w, r.y + r.h, u0, v0, u1, v1, c);
    return;
  }
  const float f = Clamp01(fillAmount);
  if (f <= 0) return;
  if (fillMethod == FillMethod::Horizontal) {
    if (fillOrigin == 1) {
      // Position and texture are cut by the same fraction, so the picture is revealed, not
      // squeezed: at 0.25 of a width of 200 this draws the last 50 units with the last quarter of
      // the sprite.
      Quad(out, r.x + r.w * (1 - f), r.y, r.x + r.w, r.y + r.h, u1 - (u1 - u0) * f, v0, u1, v1, c);
    } else {
      Quad(out, r.x, r.y, r.x + r.w * f, r.y + r.h, u0, v0, u0 + (u1 - u0) * f, v1, c);
    }
    return;
  }
  if (fillMethod == FillMethod::Vertical) {
    if (fillOrigin == 1) {
      Quad(out, r.x, r.y + r.h * (1 - f), r.x + r.w, r.y + r.h, u0, v0, u1, v0 + (v1 - v0) * f, c);
    } else {
      Quad(out, r.x, r.y, r.x + r.w, r.y + r.h * f, u0, v1 - (v1 - v0) * f, u1, v1, c);
    }
    return;
  }
  // Radial: a fan from the centre, starting at the origin side and sweeping f of a full turn.
  static constexpr float kStart[4] = {-kPi / 2, 0, kPi / 2, kPi};
  const float start = kStart[std::clamp(fillOrigin, 0, 3)];
  const float sweep = 2 * kPi * f * (fillClockwise ? -1.0f : 1.0f);
  // Detail follows the sweep: a quarter turn gets 16 steps of 5.625 degrees, and very small fills
  // still get 2.
  const int steps = std::max(2, static_cast<int>(std::ceil(64 * f)));
  auto uvOf = [&](Vector2 p) {
    // Maps a point of the rect to the same relative place in the sprite, so the fan shows the
    // picture undistorted.
    return Vector2{u0 + (p.x - r.x) / r.w * (u1 - u0), v1 - (p.y - r.y) / r.h * (v1 - v0)};
  };
  const Vector2 centre{r.x + r.w / 2, r.y + r.h / 2};
  const int base = static_cast<int>(out.vertices.size());
  out.vertices.push_back({centre, uvOf(centre), c});
  for (int i = 0; i <= steps; ++i) {
    const Vector2 p = RayToEdge(r, start + sweep * static_cast<float>(i) / static_cast<float>(steps));
    out.vertices.push_back({p, uvOf(p), c});
    if (i > 0) {
      out.indices.push_back(base);
      out.indices.push_back(base + i);
      // The centre is at `base` and edge point i at base + 1 + i, so this joins the centre, the
      // previous edge point and the one just added.
      out.indices.push_back(base + i + 1);
    }
  }
}

}  // namespace tw
