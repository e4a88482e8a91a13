#pragma once
#include <array>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"

namespace tw {

class RectTransform;

/// Places the active children of its object (their RectTransforms) one after the other from the
/// top-left of its rectangle, inside `padding` (left, right, top, bottom). With `fitContent` it
/// sets its own height (width for a horizontal list) to what the children need, which is what a
/// scroll view's content wants. Children are placed by the UI pass each frame.
class LayoutGroup : public Component {
 public:
  std::array<float, 4> padding{0, 0, 0, 0};
  bool fitContent = false;
  TW_SETTINGS(padding, fitContent)

  /// Sets the children's anchors and positions inside `rect` (this object's rectangle, canvas
  /// units, before scale).
  virtual void Arrange(const Rect& rect) = 0;
  /// The size along the layout's axis the children need (height, or width for a row), given the
  /// rectangle's width and height.
  virtual float ContentSize(const Rect& rect) const = 0;
  virtual bool Horizontal() const { return false; }

 protected:
  /// Active children with a RectTransform, in order.
  void Children(std::vector<RectTransform*>& out) const;
  static void Place(RectTransform* child, const Rect& parent, float left, float top, float w, float h);
};

/// Children in a column, each keeping its own height (its width too unless `expandWidth`).
class VerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool expandWidth = true;
  TW_SETTINGS_WITH_BASE(LayoutGroup, spacing, expandWidth)
  void Arrange(const Rect& rect) override;
  float ContentSize(const Rect& rect) const override;
};

/// Children in a row, each keeping its own width (its height too unless `expandHeight`).
class HorizontalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool expandHeight = true;
  TW_SETTINGS_WITH_BASE(LayoutGroup, spacing, expandHeight)
  void Arrange(const Rect& rect) override;
  float ContentSize(const Rect& rect) const override;
  bool Horizontal() const override { return true; }
};

/// Children in a grid of `cellSize` cells, row by row. `columns` 0 fits as many columns as the
/// width allows.
class GridLayoutGroup : public LayoutGroup {
 public:
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  int columns = 0;
  TW_SETTINGS_WITH_BASE(LayoutGroup, cellSize, spacing, columns)
  void Arrange(const Rect& rect) override;
  float ContentSize(const Rect& rect) const override;
  int ColumnCount(float width) const;
};

}  // namespace tw
