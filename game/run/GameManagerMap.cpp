// The endless field: a 3 x 3 block of map tiles around the player, each tile carried to the far
// side of the block when the player walks away from it.
#include "engine/render/TileMap.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "game/run/GameManager.h"

// Can be called again: the old tiles are destroyed first. Without a tile template the field stays
// empty.
void GameManager::ResetMap() {
  for (tw::Ref<tw::GameObject>& tile : maps) {
    if (tile) tw::Destroy(tile.Get());
    tile.Reset();
  }
  const tw::Template* t = tilePrefab.Get();
  if (t == nullptr) return;
  tw::Transform* parent = mapTile ? &mapTile->transform() : nullptr;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      tw::GameObject* tile = tw::Templates::Instantiate(t, parent);
      if (tile == nullptr) return;
      const tw::TileMap* tm = tile->GetComponent<tw::TileMap>();
      // The tile map may sit on the tile's first child instead of on the tile itself.
      if (tm == nullptr && tile->transform().childCount() > 0) {
        tm = tile->transform().GetChild(0)->gameObject().GetComponent<tw::TileMap>();
      }
      if (tm != nullptr) {
        // The size is read before the tile is placed because the position depends on it. A tile
        // without a tile map leaves the previous size in use.
        const tw::Rect bounds = tm->WorldBounds();
        mapWidth = bounds.w;
        mapHeight = bounds.h;
      }
      // With the centre at 0 and a width of 40, the columns stand at -40, 0 and 40.
      tile->transform().SetLocalPosition({mapCenterX + mapWidth * static_cast<float>(i - 1),
                                          mapCenterY + mapHeight * static_cast<float>(j - 1), 0});
      maps[static_cast<size_t>(3 * i + j)] = tile;
    }
  }
}

// The signs of h and v tell which way the player walks; only tiles left behind in that direction
// move, and with both at 0 nothing does.
void GameManager::WrapMap(float h, float v) {
  if (!playerParent) return;
  const tw::Vector3 p = playerParent->transform().localPosition();
  for (tw::Ref<tw::GameObject>& ref : maps) {
    tw::GameObject* tile = ref.Get();
    if (tile == nullptr) continue;
    tw::Transform& t = tile->transform();
    tw::Vector3 at = t.localPosition();
    bool moved = false;
    if (h < 0 && p.x - at.x < -kWrapX) {
      at.x -= 3 * mapWidth;
      moved = true;
    } else if (h > 0 && p.x - at.x > kWrapX) {
      // Say tiles are 40 wide and kWrapX is 60: with columns at 0, 40 and 80 and the player at 61,
      // the first goes to 120 and the block stays unbroken.
      at.x += 3 * mapWidth;
      moved = true;
    }
    // Tested apart from the sideways move, so a diagonal walk can carry a corner tile both ways in
    // one call.
    if (v < 0 && p.y - at.y < -kWrapY) {
      at.y -= 3 * mapHeight;
      moved = true;
    } else if (v > 0 && p.y - at.y > kWrapY) {
      at.y += 3 * mapHeight;
      moved = true;
    }
    if (moved) t.SetLocalPosition({at.x, at.y, 0});
  }
}
