/*
 * Positions child rectangles in a column, a row or a grid by writing their anchors, sizes and
 * positions. Each group collects its eligible children into one shared per-thread list, then
 * either places them or adds up the room they need. Arrange and ContentSize must agree on padding
 * and spacing, or a group fitted to its content would be cut short or left with a gap.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace tw {

void LayoutGroup::Children(std::vector<RectTransform*>& out) const {
  out.clear();
  for (Transform* t : transform().children()) {
    GameObject& o = t->gameObject();
    // Skipped children take no slot and no spacing, so the ones after them close up.
    if (!o.activeSelf() || o.destroying()) continue;
    if (auto* rt = o.GetComponent<RectTransform>()) out.push_back(rt);
  }
}

void LayoutGroup::Place(RectTransform* child, const Rect& parent, float left, float top, float w, float h) {
  // Anchored to the parent's top-left, so the placement does not depend on the parent's size.
  child->anchorMin = {0, 1};
  child->anchorMax = {0, 1};
  child->sizeDelta = {w, h};
  // The pivot decides which point of the child is positioned, and y is negated because it grows
  // upwards. A 100 x 40 child at left 10, top 20 with a central pivot gets (60, -40).
  child->anchoredPosition = {left + w * child->pivot.x, -(top + h * (1 - child->pivot.y))};
  (void)parent;
}

namespace {
// Shared by every group's arrangement; room for the longest row a run's HUD grows to (relics,
// weapons), so that a row gaining a child in play does not reach the heap.
thread_local std::vector<RectTransform*> scratch = [] {
  std::vector<RectTransform*> v;
  v.reserve(256);
  return v;
}();
}  // namespace

void VerticalLayoutGroup::Arrange(const Rect& rect) {
  Children(scratch);
  float y = padding[2];
  const float inner = rect.w - padding[0] - padding[1];
  for (RectTransform* c : scratch) {
    // Place writes this width into sizeDelta, so a stretched child does not get its earlier width
    // back when expandWidth is turned off.
    const float w = expandWidth ? inner : c->sizeDelta.x;
    Place(c, rect, padding[0], y, w, c->sizeDelta.y);
    y += c->sizeDelta.y + spacing;
  }
}

float VerticalLayoutGroup::ContentSize(const Rect&) const {
  Children(scratch);
  float h = padding[2] + padding[3];
  // Spacing counts only between children: heights 40 and 60, spacing 5 and padding 10 at both ends
  // give 125.
  for (size_t i = 0; i < scratch.size(); ++i) h += scratch[i]->sizeDelta.y + (i > 0 ? spacing : 0);
  return h;
}

void HorizontalLayoutGroup::Arrange(const Rect& rect) {
  Children(scratch);
  float x = padding[0];
  const float inner = rect.h - padding[2] - padding[3];
  for (RectTransform* c : scratch) {
    const float h = expandHeight ? inner : c->sizeDelta.y;
    Place(c, rect, x, padding[2], c->sizeDelta.x, h);
    x += c->sizeDelta.x + spacing;
  }
}

float HorizontalLayoutGroup::ContentSize(const Rect&) const {
  Children(scratch);
  float w = padding[0] + padding[1];
  for (size_t i = 0; i < scratch.size(); ++i) w += scratch[i]->sizeDelta.x + (i > 0 ? spacing : 0);
  return w;
}

int GridLayoutGroup::ColumnCount(float width) const {
  if (columns > 0) return columns;
  const float inner = width - padding[0] - padding[1];
  const float step = cellSize.x + spacing.x;
  if (step <= 0) return 1;
  // n columns need n cells but only n - 1 gaps, hence the added gap: an inner width of 430 with
  // cells of 100 and gaps of 10 gives 440 / 110 = 4. The minimum of 1 keeps the callers' divisions
  // by the count valid.
  return std::max(1, static_cast<int>(std::floor((inner + spacing.x) / step)));
}

void GridLayoutGroup::Arrange(const Rect& rect) {
  Children(scratch);
  const int cols = ColumnCount(rect.w);
  for (size_t i = 0; i < scratch.size(); ++i) {
    const int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
    Place(scratch[i], rect, padding[0] + static_cast<float>(col) * (cellSize.x + spacing.x),
          padding[2] + static_cast<float>(row) * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
  }
}

float GridLayoutGroup::ContentSize(const Rect& rect) const {
  Children(scratch);
  const int cols = ColumnCount(rect.w);
  // Rounds up: 10 children in 4 columns give 13 / 4 = 3 rows. With no children it is 0, leaving
  // just the padding.
  const int rows = (static_cast<int>(scratch.size()) + cols - 1) / cols;
  return padding[2] + padding[3] + static_cast<float>(rows) * cellSize.y +
         static_cast<float>(std::max(0, rows - 1)) * spacing.y;
}

}  // namespace tw
