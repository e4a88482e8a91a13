#pragma once
#include <string>
#include <vector>

#include "tools/artgen/ArtSource.h"

namespace tw::artgen {

/// How well one set of floor tiles ("Tile/<set>/<i>") fits together when laid side by side.
/// Steps are mean luminance differences (0..255) between neighbouring pixels.
struct TileSetReport {
    std::string set;
    int tiles = 0;
    bool sameSize = true;
    bool opaque = true;
    double innerStep = 0;  ///< mean step between neighbours inside the tiles
    double worstSeam = 0;  ///< the largest mean step across one seam, over every pair of tiles and both directions
    double worstRing = 0;  ///< the largest difference between a tile's outer ring and its whole mean
    /// A seam that stands out from the texture, a framed border or a hole fails.
    bool Seamless() const;
};

/// Checks every tile set among `sprites` (rendered as `images`, same order).
std::vector<TileSetReport> CheckTiles(const std::vector<Sprite>& sprites, const std::vector<Image>& images);

}  // namespace tw::artgen
