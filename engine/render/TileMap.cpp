/*
 * Turns a grid of cells into textured quads, taking a cell's tile either from the explicit `cells`
 * list or from a hash of its coordinates. GetTile and CollectQuads both run GridOrigin and then
 * TileIndex, so a query reports the tile that gets drawn. The choice is recomputed from the public
 * settings on each call, so changes to them show at once. SetTile is the one method that writes,
 * and it first freezes the hashed pattern into `cells`.
 */
#include "engine/render/TileMap.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/scene/GameObject.h"

namespace tw {

namespace {
/// How far the outer cells reach past the map's edge, in cells.
constexpr float kSeam = 0.015f;

// Folds high bits down around the multiply, because the low bits of a product depend on the low
// bits of its factors alone and TileIndex takes a remainder. Unsigned overflow wraps, so results
// repeat exactly.
uint32_t Mix(uint32_t h) {
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}
}  // namespace

void TileMap::GridOrigin(int& ox, int& oy) const {
  ox = oy = 0;
  if (!scatterByPlace || cellSize <= 0) return;
  const Vector2 s = size();
  const Vector2 tl = transform().TransformPoint({-s.x / 2, s.y / 2, 0});
  // An unrotated, unscaled 8 x 8 map of 0.8 cells centred on the origin has its corner at (-3.2,
  // 3.2), giving (-4, -4). A copy 6.4 to the right gets ox = 4, so its column 0 carries on from
  // the first map's column 7, which hashed as 3.
  ox = static_cast<int>(std::lround(tl.x / cellSize));
  oy = static_cast<int>(std::lround(-tl.y / cellSize));
}

int TileMap::TileIndex(int x, int y, int ox, int oy, int& mirror) const {
  mirror = 0;
  if (x < 0 || y < 0 || x >= width || y >= height || tiles.empty()) return -1;
  if (!cells.empty()) {
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    // Happens when width or height grew after `cells` was filled; the extra cells count as empty.
    if (i >= cells.size()) return -1;
    const int t = cells[i];
    return t >= 0 && t < static_cast<int>(tiles.size()) ? t : -1;
  }
  const uint32_t h = Mix((static_cast<uint32_t>(x + ox) * 73856093u) ^ (static_cast<uint32_t>(y + oy) * 19349663u) ^
                         (seed * 83492791u));
  // Mixed again because with four tiles `h % 4` and `h & 3` are the same number, which would tie
  // each tile to one mirroring.
  if (scatterByPlace) mirror = static_cast<int>(Mix(h ^ 0x9e3779b9u) & 3u);
  return static_cast<int>(h % tiles.size());
}

const Sprite* TileMap::GetTile(int x, int y) const {
  int mirror = 0, ox = 0, oy = 0;
  GridOrigin(ox, oy);
  const int t = TileIndex(x, y, ox, oy, mirror);
  return t >= 0 ? tiles[static_cast<size_t>(t)] : nullptr;
}

void TileMap::SetTile(int x, int y, const Sprite* sprite) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Converts before a new sprite joins `tiles`: the hash is taken modulo the tile count, so
  // appending first would reshuffle the map. The list is built aside because GetTile still reads
  // the old state.
  if (cells.size() != n) {
    std::vector<int> filled(n);
    for (int yy = 0; yy < height; ++yy) {
      for (int xx = 0; xx < width; ++xx) {
        const Sprite* s = GetTile(xx, yy);
        auto it = std::find(tiles.begin(), tiles.end(), s);
        filled[static_cast<size_t>(yy * width + xx)] = s == nullptr ? -1 : static_cast<int>(it - tiles.begin());
      }
    }
    cells = std::move(filled);
  }
  int index = -1;
  if (sprite != nullptr) {
    auto it = std::find(tiles.begin(), tiles.end(), sprite);
    if (it == tiles.end()) {
      tiles.push_back(sprite);
      it = tiles.end() - 1;
    }
    index = static_cast<int>(it - tiles.begin());
  }
  cells[static_cast<size_t>(y * width + x)] = index;
}

Rect TileMap::WorldBounds() const {
  Rect r;
  GetBounds(r);
  return r;
}

bool TileMap::GetBounds(Rect& out) const {
  const Vector2 s = size();
  const Transform& t = transform();
  const Vector2 c[4] = {t.TransformPoint({-s.x / 2, -s.y / 2, 0}), t.TransformPoint({s.x / 2, -s.y / 2, 0}),
                        t.TransformPoint({s.x / 2, s.y / 2, 0}), t.TransformPoint({-s.x / 2, s.y / 2, 0})};
  float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
  for (const Vector2& p : c) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  out = {minX, minY, maxX - minX, maxY - minY};
  return width > 0 && height > 0;
}

void TileMap::CollectQuads(std::vector<DrawQuad>& out) const {
  const Vector2 s = size();
  const Transform& t = transform();
  const Vector2 o = t.TransformPoint({-s.x / 2, s.y / 2, 0});
  // One-cell steps right and down in world space. As differences of transformed points they carry
  // the object's rotation and scale but not its position.
  const Vector2 ax = (Vector2(t.TransformPoint({cellSize - s.x / 2, s.y / 2, 0})) - o);
  const Vector2 ay = (Vector2(t.TransformPoint({-s.x / 2, s.y / 2 - cellSize, 0})) - o);
  int ox = 0, oy = 0;
  GridOrigin(ox, oy);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int mirror = 0;
      const int t = TileIndex(x, y, ox, oy, mirror);
      const Sprite* sp = t >= 0 ? tiles[static_cast<size_t>(t)] : nullptr;
      if (sp == nullptr) continue;
      DrawQuad& q = out.emplace_back();
      q.texture = sp->texture;
      q.u0 = static_cast<float>(sp->x);
      q.v0 = static_cast<float>(sp->y);
      q.u1 = static_cast<float>(sp->x + sp->w);
      q.v1 = static_cast<float>(sp->y + sp->h);
      if ((mirror & 1) != 0) std::swap(q.u0, q.u1);
      if ((mirror & 2) != 0) std::swap(q.v0, q.v1);
      // Maps laid edge to edge would leave a hairline of background between them where their
      // edges fall between two screen pixels; the outer cells reach a hair over the edge.
      const float left = x == 0 ? kSeam : 0, right = x == width - 1 ? kSeam : 0;
      const float top = y == 0 ? kSeam : 0, bottom = y == height - 1 ? kSeam : 0;
      const Vector2 tl = o + ax * (static_cast<float>(x) - left) + ay * (static_cast<float>(y) - top);
      // Widened by what the start moved back, so inner edges stay put: a tile in column 0 runs
      // from -0.015 to 1.
      const Vector2 w = ax * (1 + left + right), hgt = ay * (1 + top + bottom);
      q.corner[3] = tl;
      q.corner[2] = tl + w;
      q.corner[1] = tl + w + hgt;
      q.corner[0] = tl + hgt;
      q.color = color;
      q.pixel = ax / static_cast<float>(std::max(1, sp->w));
      q.pixelUp = -ay / static_cast<float>(std::max(1, sp->h));
    }
  }
}

}  // namespace tw
