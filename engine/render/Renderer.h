#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"

namespace tw {

class Material;

/// One textured quad of the world, as the backends draw it. Texture coordinates are in pixels
/// of the page, (u0, v0) at the top-left corner of the picture; corners are in world units in
/// the order bottom-left, bottom-right, top-right, top-left of the picture as shown.
struct DrawQuad {
  int texture = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  Vector2 corner[4];
  Color color;
  const Material* material = nullptr;  ///< null: drawn plain
  Vector2 pixel;                       ///< one texture pixel along the quad's x axis, in world units
  Vector2 pixelUp;                     ///< one texture pixel along its y axis
};

/// Base of everything drawn in the world (sprites, particles, tile maps). Drawn by sorting order
/// and, within one order, by creation order; quads of one texture that follow each other are
/// batched by the backend.
class Renderer : public Component {
 public:
  Renderer();
  int sortingOrder = 0;
  TW_SETTINGS(sortingOrder)

  /// Order of construction among all renderers (ties of sortingOrder draw in this order).
  uint64_t creationOrder() const { return creationOrder_; }
  /// The world-space box that holds everything this renderer draws; false when it draws nothing.
  virtual bool GetBounds(Rect& out) const = 0;
  /// Appends this renderer's quads in drawing order.
  virtual void CollectQuads(std::vector<DrawQuad>& out) const = 0;
  /// True when it is enabled on an active object, draws something, and its bounds intersect the
  /// main camera's view.
  bool isVisible() const;

  /// Every renderer enabled on an active object, in no particular order.
  static const std::vector<Renderer*>& All();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  uint64_t creationOrder_;
  int64_t slot_ = -1;
};

class Camera;
/// The renderers `camera` sees, sorted for drawing, and their quads (both vectors are cleared
/// first). With no camera nothing is seen.
void BuildWorldDrawList(const Camera* camera, std::vector<const Renderer*>& renderers, std::vector<DrawQuad>& quads);

}  // namespace tw
