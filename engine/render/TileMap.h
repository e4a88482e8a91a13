#pragma once
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace tw {

/// A grid of tile sprites drawn as one piece: `width` x `height` cells of `cellSize` world units,
/// centred on its object. `cells` (row-major from the top-left, one index into `tiles` each, -1
/// for empty) picks each cell's sprite; without cells, every cell takes a tile chosen by a fixed
/// hash of its coordinates, which scatters variations evenly and looks the same every time.
class TileMap : public Renderer {
 public:
  int width = 8;
  int height = 8;
  float cellSize = 0.8f;
  std::vector<const Sprite*> tiles;
  std::vector<int> cells;
  Color color;
  TW_SETTINGS_WITH_BASE(Renderer, width, height, cellSize, tiles, cells, color)

  /// Size of the whole grid in world units (before the object's scale).
  Vector2 size() const { return {static_cast<float>(width) * cellSize, static_cast<float>(height) * cellSize}; }
  /// The grid's box in world units.
  Rect WorldBounds() const;
  /// The sprite of a cell (x to the right, y downwards from the top-left), or null.
  const Sprite* GetTile(int x, int y) const;
  /// Sets a cell; the map switches to explicit cells on first use.
  void SetTile(int x, int y, const Sprite* sprite);

  bool GetBounds(Rect& out) const override;
  void CollectQuads(std::vector<DrawQuad>& out) const override;
};

}  // namespace tw
