/*
 * Places one sprite in the world through its object's transform, giving a bounding box for culling
 * and a single quad for drawing. Both start from the same local rectangle, so what is culled
 * matches what is drawn, and without a sprite neither yields anything.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/scene/GameObject.h"

namespace tw {
namespace {

// The sprite's rectangle in its object's local space, mirrored about the pivot by the flips.
void LocalBox(const Sprite& s, bool flipX, bool flipY, float& x0, float& y0, float& x1, float& y1) {
  const Vector2 size = s.Size();
  // For a sprite 2 units wide with pivotX 0.25, flipping moves the span from -0.5..1.5 to
  // -1.5..0.5, so the pivot stays on the object's position.
  const float px = flipX ? 1 - s.pivotX : s.pivotX;
  const float py = flipY ? 1 - s.pivotY : s.pivotY;
  x0 = -px * size.x;
  y0 = -py * size.y;
  x1 = x0 + size.x;
  y1 = y0 + size.y;
}

}  // namespace

bool SpriteRenderer::GetBounds(Rect& out) const {
  if (sprite == nullptr) return false;
  float x0, y0, x1, y1;
  LocalBox(*sprite, flipX, flipY, x0, y0, x1, y1);
  const Transform& t = transform();
  const Vector2 c[4] = {t.TransformPoint({x0, y0, 0}), t.TransformPoint({x1, y0, 0}),
                        t.TransformPoint({x1, y1, 0}), t.TransformPoint({x0, y1, 0})};
  // All four corners are needed because a rotated sprite may have its extremes at any of them.
  float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
  for (const Vector2& p : c) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  out = {minX, minY, maxX - minX, maxY - minY};
  return true;
}

void SpriteRenderer::CollectQuads(std::vector<DrawQuad>& out) const {
  if (sprite == nullptr) return;
  const Sprite& s = *sprite;
  float x0, y0, x1, y1;
  LocalBox(s, flipX, flipY, x0, y0, x1, y1);
  const Transform& t = transform();
  DrawQuad& q = out.emplace_back();
  q.texture = s.texture;
  q.u0 = static_cast<float>(s.x);
  q.v0 = static_cast<float>(s.y);
  q.u1 = static_cast<float>(s.x + s.w);
  q.v1 = static_cast<float>(s.y + s.h);
  // Swapping the texture coordinates mirrors the picture, while the corners keep their order.
  if (flipX) std::swap(q.u0, q.u1);
  if (flipY) std::swap(q.v0, q.v1);
  const Vector3 o = t.TransformPoint({x0, y0, 0});
  const Vector3 ex = t.TransformPoint({x1, y0, 0});
  const Vector3 ey = t.TransformPoint({x0, y1, 0});
  q.corner[0] = o;
  q.corner[1] = ex;
  q.corner[2] = Vector2(ex) + (Vector2(ey) - Vector2(o));
  q.corner[3] = ey;
  q.color = color;
  // The quad borrows this renderer's material, so the renderer must outlive the draw list.
  q.material = material.HasEffect() ? &material : nullptr;
  // The minimum of 1 avoids dividing by zero for a sprite without width.
  const float inv = 1.0f / static_cast<float>(std::max(1, s.w));
  const float invY = 1.0f / static_cast<float>(std::max(1, s.h));
  q.pixel = (Vector2(ex) - Vector2(o)) * inv;
  q.pixelUp = (Vector2(ey) - Vector2(o)) * invY;
}

}  // namespace tw
