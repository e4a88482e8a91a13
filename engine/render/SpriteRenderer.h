#pragma once
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Colored.h"

namespace tw {

/// Draws one sprite at its object's transform: placed by the sprite's pivot, sized by its pixels
/// per unit, tinted by `color`, mirrored about the pivot by the flips, with a material for the
/// glow, dissolve and outline effects.
class SpriteRenderer : public Renderer, public Colored {
 public:
  const Sprite* sprite = nullptr;
  Color color;
  bool flipX = false;
  bool flipY = false;
  Material material;
  TW_SETTINGS_WITH_BASE(Renderer, sprite, color, flipX, flipY, material)

  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }

  bool GetBounds(Rect& out) const override;
  void CollectQuads(std::vector<DrawQuad>& out) const override;
};

}  // namespace tw
