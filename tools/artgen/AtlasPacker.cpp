/*
 * Lays images out in rows, tallest first, on a square that doubles from 64 pixels until the
 * remaining images fit or the size limit is reached. Pack sorts the indices, has FillOne place one
 * contiguous run of them, draws that run and repeats with the rest on a further atlas. Placements
 * are stored by input index, so they line up with the caller's list whatever the packing order.
 */
#include "tools/artgen/AtlasPacker.h"

#include <algorithm>
#include <numeric>

namespace tw::artgen {
namespace {

constexpr int kPad = AtlasPacker::kExtrude + AtlasPacker::kGap;

struct Shelf {
    int y = 0;
    int h = 0;
    int x = 0;
};

/// Places as many images (in `order`, from `first`) as fit on one atlas of `size`.
/// Returns the index in `order` of the first image that did not fit.
size_t FillOne(const std::vector<const Image*>& images, const std::vector<size_t>& order, size_t first,
               int size, std::vector<Placement>& out, int texture) {
    std::vector<Shelf> shelves;
    int nextY = 0;
    size_t i = first;
    // First fit: with 2 pixels of padding a side, a 16x16 image takes a 20x20 cell. On a 64 atlas
    // three share a shelf, at x 2, 22 and 42, and the fourth opens a shelf at y 20.
    for (; i < order.size(); ++i) {
        const Image& img = *images[order[i]];
        int w = img.w + 2 * kPad, h = img.h + 2 * kPad;
        bool placed = false;
        for (Shelf& s : shelves) {
            if (h <= s.h && s.x + w <= size) {
                out[order[i]] = {texture, s.x + kPad, s.y + kPad};
                s.x += w;
                placed = true;
                break;
            }
        }
        if (placed) continue;
        // Stops at the first misfit even if a smaller image further on would fit, because the
        // caller treats [first, i) as placed.
        if (nextY + h > size || w > size) break;
        shelves.push_back({nextY, h, w});
        out[order[i]] = {texture, kPad, nextY + kPad};
        nextY += h;
    }
    return i;
}

}  // namespace

bool AtlasPacker::Pack(const std::vector<const Image*>& images, const std::vector<std::string>& keys,
                       int maxSize) {
    placements_.assign(images.size(), {});
    atlases_.clear();
    std::vector<size_t> order(images.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (images[a]->h != images[b]->h) return images[a]->h > images[b]->h;
        if (images[a]->w != images[b]->w) return images[a]->w > images[b]->w;
        // std::sort is not stable, so images of equal size need the key to fix their order.
        return keys[a] < keys[b];
    });
    // Guarantees that FillOne places at least one image once size reaches maxSize; otherwise the
    // outer loop would never advance.
    for (const Image* img : images) {
        if (img->w + 2 * kPad > maxSize || img->h + 2 * kPad > maxSize) return false;
    }

    // The smallest power-of-two square that takes everything; past maxSize, several atlases.
    size_t first = 0;
    int texture = 0;
    while (first < order.size()) {
        int size = 64;
        size_t end = first;
        for (;; size *= 2) {
            // A failed attempt leaves partial positions behind, so each size starts from a copy
            // that holds only the earlier atlases' results.
            std::vector<Placement> trial = placements_;
            end = FillOne(images, order, first, size, trial, texture);
            if (end == order.size() || size >= maxSize) {
                placements_ = trial;
                break;
            }
        }
        // Trim unused rows: the atlas keeps its width but only as many rows (a power of two) as it needs.
        int usedH = 0;
        for (size_t k = first; k < end; ++k) {
            usedH = std::max(usedH, placements_[order[k]].y + images[order[k]]->h + kPad);
        }
        int height = 64;
        while (height < usedH) height *= 2;
        Image atlas(size, std::min(height, size));
        for (size_t k = first; k < end; ++k) {
            const Image& img = *images[order[k]];
            const Placement& p = placements_[order[k]];
            for (int y = -kExtrude; y < img.h + kExtrude; ++y) {
                for (int x = -kExtrude; x < img.w + kExtrude; ++x) {
                    // Clamping repeats the rim: x = -1 reads column 0 and x = w reads column w -
                    // 1.
                    int sx = std::clamp(x, 0, img.w - 1), sy = std::clamp(y, 0, img.h - 1);
                    atlas.At(p.x + x, p.y + y) = img.At(sx, sy);
                }
            }
        }
        atlases_.push_back(std::move(atlas));
        first = end;
        ++texture;
    }
    return true;
}

}  // namespace tw::artgen
