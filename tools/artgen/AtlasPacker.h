#pragma once

#include <string>
#include <vector>

#include "tools/artgen/ArtSource.h"

namespace tw::artgen {

/// Where one image landed: atlas index and the top-left of its pixels (padding excluded).
struct Placement {
    int texture = 0;
    int x = 0;
    int y = 0;
};

/// Packs images onto power-of-two atlases (square width, rows trimmed) of at most `maxSize` pixels a side with shelf packing.
/// Each image gets a one-pixel copy of its own edge (so filtering at a sprite's rim never reaches a
/// neighbour) and one transparent pixel beyond it. Input order does not matter: images are placed
/// by height, width and then `keys`, which must be unique, so the result is reproducible.
class AtlasPacker {
public:
    static constexpr int kExtrude = 1;
    static constexpr int kGap = 1;

    /// Returns false when an image is larger than an atlas.
    bool Pack(const std::vector<const Image*>& images, const std::vector<std::string>& keys, int maxSize);

    const std::vector<Placement>& Placements() const { return placements_; }
    std::vector<Image>& Atlases() { return atlases_; }

private:
    std::vector<Placement> placements_;
    std::vector<Image> atlases_;
};

}  // namespace tw::artgen
