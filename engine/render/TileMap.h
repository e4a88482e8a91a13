#pragma once
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace tw {

/// A grid of tile sprites drawn as one piece: `width` x `height` cells of `cellSize` world units,
/// centred on its object. `cells` (row-major from the top-left, one index into `tiles` each, -1
/// for empty) picks each cell's sprite; without cells, every cell takes a tile chosen by a fixed
/// hash of its coordinates, which scatters variations evenly and looks the same every time.
/// With `scatterByPlace`, that hash takes each cell's place in the world (on the grid of
/// `cellSize` steps) and `seed` instead, and also mirrors tiles left-right and up-down: copies of
/// one map laid side by side then differ, and a spot of ground looks the same whenever it is seen.
class TileMap : public Renderer {
 public:
  int width = 8;
  int height = 8;
  float cellSize = 0.8f;
  std::vector<const Sprite*> tiles;
  std::vector<int> cells;
  Color color;
  bool scatterByPlace = false;
  uint32_t seed = 0;
  TW_SETTINGS_WITH_BASE(Renderer, width, height, cellSize, tiles, cells, color, scatterByPlace, seed)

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

 private:
  /// The cell's tile index into `tiles` (-1: none) and, by the hash, whether it is mirrored
  /// (bit 0 left-right, bit 1 up-down).
  int TileIndex(int x, int y, int ox, int oy, int& mirror) const;
  /// The map's top-left cell on the world grid (0, 0 without scatterByPlace).
  void GridOrigin(int& ox, int& oy) const;
};

}  // namespace tw
