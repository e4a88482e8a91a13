/*
 * Groups sprites by the set part of their tile name and measures, in luminance, how each group
 * would look laid out as a floor. CheckTiles gathers the ordinary step between pixels inside the
 * tiles, the step across each possible seam and the contrast of the outermost ring. Seamless then
 * weighs the seam against the inner step and holds the ring to a fixed limit.
 */
#include "tools/artgen/TileCheck.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tw::artgen {
namespace {

double Luma(const Rgba& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// Mean step from column `ax` of a to column `bx` of b (or rows, when `rows` is set).
double Seam(const Image& a, const Image& b, bool rows) {
    double sum = 0;
    // The length comes from a alone, so b must match it; CheckTiles calls this only for sets of a
    // single size.
    const int n = rows ? a.w : a.h;
    for (int i = 0; i < n; ++i) {
        const Rgba& p = rows ? a.At(i, a.h - 1) : a.At(a.w - 1, i);
        const Rgba& q = rows ? b.At(i, 0) : b.At(0, i);
        sum += std::fabs(Luma(p) - Luma(q));
    }
    return n > 0 ? sum / n : 0;
}

}  // namespace

// With an innerStep of 5 a seam may average up to 16, and a flat tile with step 0 is still allowed
// 6. Tiles of mixed size fail through sameSize, as their worstSeam was not measured and stays 0.
bool TileSetReport::Seamless() const {
    // A seam may be as busy as the texture itself, but not much busier; a ring more than a shade
    // off the tile's mean reads as a frame once the floor is laid.
    return sameSize && opaque && worstSeam <= 2.0 * innerStep + 6.0 && worstRing <= 14.0;
}

std::vector<TileSetReport> CheckTiles(const std::vector<Sprite>& sprites, const std::vector<Image>& images) {
    std::map<std::string, std::vector<const Image*>> sets;
    for (size_t i = 0; i < sprites.size() && i < images.size(); ++i) {
        const std::string& n = sprites[i].name;
        if (n.rfind("Tile/", 0) != 0) continue;
        // In "Tile/grass/0" the second slash is at 10, which gives the set "grass"; a name without
        // a second slash is skipped.
        const size_t slash = n.find('/', 5);
        if (slash == std::string::npos) continue;
        sets[n.substr(5, slash - 5)].push_back(&images[i]);
    }
    std::vector<TileSetReport> out;
    for (const auto& [set, tiles] : sets) {
        TileSetReport r;
        r.set = set;
        r.tiles = static_cast<int>(tiles.size());
        double innerSum = 0;
        long innerCount = 0;
        for (const Image* t : tiles) {
            r.sameSize = r.sameSize && t->w == tiles[0]->w && t->h == tiles[0]->h;
            double mean = 0, ring = 0;
            int ringCount = 0;
            for (int y = 0; y < t->h; ++y) {
                for (int x = 0; x < t->w; ++x) {
                    const Rgba& c = t->At(x, y);
                    r.opaque = r.opaque && c.a == 255;
                    mean += Luma(c);
                    if (x == 0 || y == 0 || x == t->w - 1 || y == t->h - 1) {
                        ring += Luma(c);
                        ++ringCount;
                    }
                    // Looking only right and down counts each neighbouring pair once.
                    if (x + 1 < t->w) {
                        innerSum += std::fabs(Luma(c) - Luma(t->At(x + 1, y)));
                        ++innerCount;
                    }
                    if (y + 1 < t->h) {
                        innerSum += std::fabs(Luma(c) - Luma(t->At(x, y + 1)));
                        ++innerCount;
                    }
                }
            }
            if (t->w > 0 && t->h > 0 && ringCount > 0) {
                // Both ring and mean are still sums here. The mean includes the ring pixels, and
                // corners count once.
                r.worstRing = std::max(r.worstRing, std::fabs(ring / ringCount - mean / (t->w * t->h)));
            }
        }
        r.innerStep = innerCount > 0 ? innerSum / static_cast<double>(innerCount) : 0;
        if (r.sameSize) {
            // Ordered pairs are needed, since a's right edge against b's left edge is a different
            // seam from the reverse. A tile is also paired with itself.
            for (const Image* a : tiles) {
                for (const Image* b : tiles) {
                    r.worstSeam = std::max({r.worstSeam, Seam(*a, *b, false), Seam(*a, *b, true)});
                }
            }
        }
        out.push_back(r);
    }
    return out;
}

}  // namespace tw::artgen
