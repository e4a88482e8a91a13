// artgen: turns the pixel-art sources of assets/art into texture atlases and sprites.json.
//
//   artgen --src DIR --out DIR [--max-size N] [--preview DIR [--scale N]] [--sheet PREFIX FILE.png]
//   artgen --base DIR --src DIR --out DIR
//   artgen --src DIR --check-tiles
//   artgen --src DIR --icon SPRITE --icons DIR
//
// --icon writes one sprite, centred on a square and enlarged without smoothing, as the desktop
// icon in the usual sizes (DIR/NxN/apps/tarnwick.png).
//
// --base reads the sources of DIR first (the game's palettes, grids and rigs) and writes only what
// the --src sources add: a players' mod draws its sprite page on top of our art this way.
//
// --check-tiles reports how well each floor tile set fits together and fails when a seam, a
// framed border or a hole would show on the laid floor; nothing is written.
//
// The output depends only on the sources: files are read in path order, sprites are packed in a
// fixed order and the JSON keys are sorted, so the same sources give byte-identical files.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "tools/artgen/ArtSource.h"
#include "tools/artgen/AtlasPacker.h"
#include "tools/artgen/TileCheck.h"

namespace fs = std::filesystem;
using tw::artgen::ArtSource;
using tw::artgen::AtlasPacker;
using tw::artgen::Image;
using tw::artgen::Rgba;
using tw::artgen::Sprite;

namespace {

// Only passed on to sprites.json; no size or position here is scaled by it.
constexpr int kPixelsPerUnit = 20;

// The surface borrows img's pixels instead of copying them, so img must outlive it and Rgba must
// be four bytes in r, g, b, a order. Freeing the surface leaves the pixels alone. The const_cast
// is there because SDL takes a non-const pointer, though saving only reads.
bool SavePng(const Image& img, const fs::path& path) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<Rgba*>(img.px.data()), img.w, img.h, 32, img.w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        std::fprintf(stderr, "artgen: %s\n", SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(surface, path.string().c_str()) == 0;
    if (!ok) std::fprintf(stderr, "artgen: cannot write %s: %s\n", path.string().c_str(), IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

/// An atlas blown up over a checkerboard, for looking at the art by eye.
Image Preview(const Image& atlas, int scale) {
    Image out(atlas.w * scale, atlas.h * scale);
    for (int y = 0; y < out.h; ++y) {
        for (int x = 0; x < out.w; ++x) {
            const Rgba& s = atlas.At(x / scale, y / scale);
            // Squares are 8 output pixels wide at whatever scale, so the board does not grow with
            // the art.
            bool dark = ((x / 8) + (y / 8)) % 2;
            int bg = dark ? 70 : 90;
            // Integer alpha blend: c = 200 at alpha 128 over 90 gives (25600 + 11430) / 255 = 145.
            // Alpha 255 returns c exactly and alpha 0 the background, so the result can be written
            // as opaque.
            auto mix = [&](int c) { return static_cast<uint8_t>((c * s.a + bg * (255 - s.a)) / 255); };
            out.At(x, y) = {mix(s.r), mix(s.g), mix(s.b), 255};
        }
    }
    return out;
}

/// `img` centred on a transparent square of side `size`, enlarged by whole pixels (shrunk by
/// sampling when the square is smaller than the picture).
Image IconAt(const Image& img, int size) {
    Image out(size, size);
    const int side = std::max(img.w, img.h);
    // Whole factors keep the pixels square: a 20-pixel picture in a 48 icon gets k = 2, covers 40
    // pixels and leaves a margin of 4 on each side.
    const int k = std::max(1, size / side);
    // True only when the picture's longer side exceeds the icon, since k is then held at 1.
    if (side * k > size) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Samples a square of the longer side and shifts the shorter one to the middle.
                // For a 24x16 picture at size 16, row y = 3 gives 4 - 4 = 0, the first picture
                // row, while y = 2 gives -1 and stays transparent.
                const int sx = x * side / size - (side - img.w) / 2, sy = y * side / size - (side - img.h) / 2;
                if (sx >= 0 && sy >= 0 && sx < img.w && sy < img.h) out.At(x, y) = img.At(sx, sy);
            }
        return out;
    }
    const int ox = (size - img.w * k) / 2, oy = (size - img.h * k) / 2;
    for (int y = 0; y < img.h * k; ++y)
        for (int x = 0; x < img.w * k; ++x) out.At(ox + x, oy + y) = img.At(x / k, y / k);
    return out;
}

// Whole values become JSON integers, so 12.0 is written as 12, while 0.5 stays a fraction.
nlohmann::json Number(double v) {
    if (v == static_cast<double>(static_cast<long long>(v))) return static_cast<long long>(v);
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path src, out, preview, sheetFile, base;
    std::string sheetPrefix, iconSprite;
    fs::path iconDir;
    int maxSize = 2048, scale = 4;
    bool checkTiles = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--src") src = next();
        else if (a == "--base") base = next();
        else if (a == "--out") out = next();
        else if (a == "--preview") preview = next();
        else if (a == "--scale") scale = std::max(1, std::atoi(next().c_str()));
        else if (a == "--max-size") maxSize = std::atoi(next().c_str());
        else if (a == "--sheet") {
            sheetPrefix = next();
            sheetFile = next();
        }
        else if (a == "--check-tiles") checkTiles = true;
        else if (a == "--icon") iconSprite = next();
        else if (a == "--icons") iconDir = next();
        else {
            std::fprintf(stderr,
                         "usage: artgen --src DIR --out DIR [--max-size N] [--preview DIR [--scale N]] "
                         "[--sheet PREFIX FILE.png]\n       artgen --src DIR --check-tiles\n"
                         "       artgen --src DIR --icon SPRITE --icons DIR\n");
            return 2;
        }
    }
    const bool icons = !iconSprite.empty() || !iconDir.empty();
    if (icons && (iconSprite.empty() || iconDir.empty())) {
        std::fprintf(stderr, "artgen: --icon and --icons go together\n");
        return 2;
    }
    if (src.empty() || (out.empty() && !checkTiles && !icons)) {
        std::fprintf(stderr, "artgen: --src and --out are required\n");
        return 2;
    }

    ArtSource art;
    if (!base.empty()) art.LoadTree(base);
    art.LoadTree(src);
    art.ExpandVariants();
    if (!base.empty()) {
        // Only what the sources on top add is written.
        ArtSource under;
        under.LoadTree(base);
        under.ExpandVariants();
        std::set<std::string> sprites, animations;
        for (const Sprite& s : under.sprites) sprites.insert(s.name);
        for (const auto& a : under.animations) animations.insert(a.name);
        std::erase_if(art.sprites, [&](const Sprite& s) { return sprites.count(s.name) > 0; });
        std::erase_if(art.animations, [&](const auto& a) { return animations.count(a.name) > 0; });
    }

    std::sort(art.sprites.begin(), art.sprites.end(),
              [](const Sprite& a, const Sprite& b) { return a.name < b.name; });
    for (size_t i = 1; i < art.sprites.size(); ++i) {
        if (art.sprites[i].name == art.sprites[i - 1].name) {
            art.errors.push_back(art.sprites[i].where + ": sprite " + art.sprites[i].name +
                                 " also defined at " + art.sprites[i - 1].where);
        }
    }
    std::vector<Image> images;
    images.reserve(art.sprites.size());
    for (const Sprite& s : art.sprites) images.push_back(art.Render(s));

    std::set<std::string> spriteNames;
    for (const Sprite& s : art.sprites) spriteNames.insert(s.name);
    std::map<std::string, const tw::artgen::Animation*> anims;
    for (const auto& a : art.animations) {
        if (anims.count(a.name)) art.errors.push_back(a.where + ": animation " + a.name + " defined twice");
        anims[a.name] = &a;
        for (const auto& f : a.frames) {
            if (!spriteNames.count(f)) art.errors.push_back(a.where + ": animation " + a.name + " frame " + f + " is no sprite");
        }
    }
    if (!art.errors.empty()) {
        for (const auto& e : art.errors) std::fprintf(stderr, "artgen: %s\n", e.c_str());
        return 1;
    }

    if (checkTiles) {
        bool ok = true;
        for (const auto& r : tw::artgen::CheckTiles(art.sprites, images)) {
            std::printf("%s: %d tiles, inner step %.1f, worst seam %.1f, worst ring %.1f%s%s -> %s\n", r.set.c_str(),
                        r.tiles, r.innerStep, r.worstSeam, r.worstRing, r.sameSize ? "" : ", sizes differ",
                        r.opaque ? "" : ", has holes", r.Seamless() ? "seamless" : "SEAMS SHOW");
            ok = ok && r.Seamless();
        }
        return ok ? 0 : 1;
    }

    if (icons) {
        auto it = std::find_if(art.sprites.begin(), art.sprites.end(), [&](const Sprite& s) { return s.name == iconSprite; });
        if (it == art.sprites.end()) {
            std::fprintf(stderr, "artgen: no sprite %s for the icon\n", iconSprite.c_str());
            return 1;
        }
        const Image& picture = images[static_cast<size_t>(it - art.sprites.begin())];
        for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
            const fs::path folder = iconDir / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
            std::error_code ec;
            fs::create_directories(folder, ec);
            if (!SavePng(IconAt(picture, size), folder / "tarnwick.png")) return 1;
        }
        return 0;
    }

    if (!sheetFile.empty()) {
        // A contact sheet of the sprites whose names start with a prefix, for checking by eye.
        std::vector<const Image*> pick;
        for (size_t i = 0; i < images.size(); ++i)
            if (art.sprites[i].name.rfind(sheetPrefix, 0) == 0) pick.push_back(&images[i]);
        int rowW = 0, x = 2, y = 2, rowH = 0, widest = 0;
        const int maxW = 400;
        std::vector<std::pair<int, int>> at;
        for (const Image* img : pick) {
            if (x + img->w + 2 > maxW) {
                x = 2;
                y += rowH + 2;
                rowH = 0;
            }
            at.emplace_back(x, y);
            x += img->w + 2;
            rowH = std::max(rowH, img->h);
            widest = std::max(widest, x);
            rowW = std::max(rowW, x);
        }
        Image sheet(std::max(widest, 4), y + rowH + 2);
        for (size_t k = 0; k < pick.size(); ++k)
            for (int yy = 0; yy < pick[k]->h; ++yy)
                for (int xx = 0; xx < pick[k]->w; ++xx) sheet.At(at[k].first + xx, at[k].second + yy) = pick[k]->At(xx, yy);
        SavePng(Preview(sheet, scale), sheetFile);
    }

    // Identical pictures (a portrait that equals the first idle frame, say) share one rectangle.
    std::vector<size_t> unique;            // index into images of each packed picture
    std::vector<size_t> slotOf(images.size());
    std::map<std::pair<std::pair<int, int>, std::vector<uint8_t>>, size_t> seen;
    for (size_t i = 0; i < images.size(); ++i) {
        std::vector<uint8_t> bytes(images[i].px.size() * 4);
        std::memcpy(bytes.data(), images[i].px.data(), bytes.size());
        auto key = std::make_pair(std::make_pair(images[i].w, images[i].h), std::move(bytes));
        auto it = seen.find(key);
        if (it != seen.end()) {
            slotOf[i] = it->second;
        } else {
            slotOf[i] = unique.size();
            seen.emplace(std::move(key), unique.size());
            unique.push_back(i);
        }
    }
    std::vector<const Image*> toPack;
    std::vector<std::string> keys;
    for (size_t i : unique) {
        toPack.push_back(&images[i]);
        keys.push_back(art.sprites[i].name);
    }
    AtlasPacker packer;
    if (!packer.Pack(toPack, keys, maxSize)) {
        std::fprintf(stderr, "artgen: a sprite is larger than a %d atlas\n", maxSize);
        return 1;
    }

    std::error_code ec;
    fs::create_directories(out, ec);
    nlohmann::json doc;
    doc["pixelsPerUnit"] = kPixelsPerUnit;
    doc["textures"] = nlohmann::json::array();
    for (size_t t = 0; t < packer.Atlases().size(); ++t) {
        std::string file = "atlas_" + std::to_string(t) + ".png";
        doc["textures"].push_back(file);
        if (!SavePng(packer.Atlases()[t], out / file)) return 1;
        if (!preview.empty()) {
            fs::create_directories(preview, ec);
            if (!SavePng(Preview(packer.Atlases()[t], scale), preview / ("preview_" + std::to_string(t) + ".png")))
                return 1;
        }
    }
    // Atlases left over from a larger earlier build would otherwise linger beside the new ones.
    for (size_t t = packer.Atlases().size();; ++t) {
        fs::path stale = out / ("atlas_" + std::to_string(t) + ".png");
        if (!fs::exists(stale)) break;
        fs::remove(stale, ec);
    }

    nlohmann::json sprites = nlohmann::json::object();
    for (size_t i = 0; i < art.sprites.size(); ++i) {
        const Sprite& s = art.sprites[i];
        const auto& p = packer.Placements()[slotOf[i]];
        nlohmann::json e;
        e["texture"] = p.texture;
        e["x"] = p.x;
        e["y"] = p.y;
        e["w"] = images[i].w;
        e["h"] = images[i].h;
        e["pivotX"] = Number(s.pivotX);
        e["pivotY"] = Number(s.pivotY);
        if (s.hasBorder) e["border"] = {s.border[0], s.border[1], s.border[2], s.border[3]};
        sprites[s.name] = e;
    }
    doc["sprites"] = sprites;
    nlohmann::json animations = nlohmann::json::object();
    for (const auto& [name, a] : anims) {
        animations[name] = {{"frames", a->frames}, {"fps", Number(a->fps)}, {"loop", a->loop}};
    }
    doc["animations"] = animations;

    std::ofstream json(out / "sprites.json", std::ios::binary | std::ios::trunc);
    json << doc.dump(1) << "\n";
    if (!json) {
        std::fprintf(stderr, "artgen: cannot write %s\n", (out / "sprites.json").string().c_str());
        return 1;
    }
    std::printf("artgen: %zu sprites (%zu pictures), %zu animations, %zu atlas(es)\n", art.sprites.size(),
                unique.size(), anims.size(), packer.Atlases().size());
    return 0;
}
