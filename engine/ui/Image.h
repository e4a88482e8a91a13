#pragma once
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace tw {

/// A vertex of UI geometry: position in canvas units, texture coordinate in page pixels.
struct UIVertex {
  Vector2 position;
  Vector2 uv;
  Color color;
};

/// Geometry for one texture page, as triangles (three indices each) into `vertices`.
struct UIMesh {
  int texture = 0;
  std::vector<UIVertex> vertices;
  std::vector<int> indices;
  void Clear() {
    vertices.clear();
    indices.clear();
  }
};

/// A sprite filling its rectangle. Sprites with a border are drawn 9-sliced (corners kept, edges
/// and middle stretched) unless `type` says otherwise; Filled shows only `fillAmount` of the
/// picture, cut horizontally, vertically or like a clock hand. Without a sprite it is a plain
/// rectangle of its colour.
class Image : public Graphic {
 public:
  enum class Type { Auto, Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  const Sprite* sprite = nullptr;
  Type type = Type::Auto;
  FillMethod fillMethod = FillMethod::Horizontal;
  /// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top,
  /// 3 left (where the cut starts).
  int fillOrigin = 0;
  float fillAmount = 1;
  bool fillClockwise = true;
  bool preserveAspect = false;
  /// Canvas units per sprite pixel for 9-slice borders (3 matches the world's art scale).
  float pixelScale = 3;
  TW_SETTINGS_WITH_BASE(Graphic, sprite, type, fillMethod, fillOrigin, fillAmount, fillClockwise, preserveAspect,
                        pixelScale)

  /// Shown instead of `sprite` while set (a pressed button's look).
  void SetOverrideSprite(const Sprite* s) { override_ = s; }
  const Sprite* activeSprite() const { return override_ != nullptr ? override_ : sprite; }

  /// Appends the triangles for drawing into `rect` (canvas units) with `color`.
  void BuildMesh(const Rect& rect, Color color, UIMesh& out) const;

 private:
  const Sprite* override_ = nullptr;
};

NLOHMANN_JSON_SERIALIZE_ENUM(Image::Type, {{Image::Type::Auto, "Auto"},
                                           {Image::Type::Simple, "Simple"},
                                           {Image::Type::Sliced, "Sliced"},
                                           {Image::Type::Filled, "Filled"}})
NLOHMANN_JSON_SERIALIZE_ENUM(Image::FillMethod, {{Image::FillMethod::Horizontal, "Horizontal"},
                                                 {Image::FillMethod::Vertical, "Vertical"},
                                                 {Image::FillMethod::Radial360, "Radial360"}})

}  // namespace tw
