#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tw::artgen {

/// One RGBA8 colour, straight (not premultiplied) alpha.
struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

/// A plain RGBA image, row-major, top row first.
struct Image {
    int w = 0;
    int h = 0;
    std::vector<Rgba> px;

    Image() = default;
    Image(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height) {}
    Rgba& At(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    const Rgba& At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    bool operator==(const Image&) const = default;
};

/// Letter-to-colour table. A palette may extend another one; lookups fall back to the parent.
struct Palette {
    std::string name;
    std::string parent;
    std::map<char, Rgba> colours;
};

/// A text grid of palette letters as written in the source; '.' is transparent.
struct Grid {
    std::string name;
    std::string palette;  ///< empty: the palette of whoever draws it
    int w = 0;
    int h = 0;
    std::vector<std::string> rows;
    std::string where;  ///< file:line, for error messages
};

/// One grid placed on a sprite's canvas.
struct Layer {
    std::string grid;
    int x = 0;
    int y = 0;
    bool flipX = false;
    bool flipY = false;
    int rotate = 0;  ///< clockwise quarter turns, 0..3
    int scale = 1;
    std::map<char, char> swaps;
    std::string palette;   ///< overrides the sprite's and the grid's palette
    char paint = 0;        ///< when set, every drawn pixel takes this letter
    std::string where;
};

struct Sprite {
    std::string name;
    int w = 0;  ///< 0: canvas fits the layers
    int h = 0;
    double pivotX = 0.5;
    double pivotY = 0.5;
    bool hasBorder = false;
    int border[4] = {0, 0, 0, 0};  ///< left, top, right, bottom, in final pixels
    char outline = 0;              ///< 0: no outline
    std::string palette;
    std::vector<Layer> layers;
    std::string where;
};

struct Animation {
    std::string name;
    std::vector<std::string> frames;
    double fps = 8;
    bool loop = true;
    std::string where;
};

/// Clones every sprite and animation of a base object under a new name, recoloured and dressed.
struct Variant {
    std::string name;
    std::string base;
    std::map<char, char> swaps;
    std::map<std::string, std::string> replaceGrids;  ///< base grid name -> grid drawn instead
    std::string palette;
    std::vector<Layer> extraLayers;  ///< drawn over every cloned sprite, in base canvas coordinates
    int shiftX = 0;                  ///< moves the base layers, making room for the extras
    int shiftY = 0;
    int growW = 0;  ///< extra canvas width/height for sized sprites
    int growH = 0;
    bool hasOutline = false;
    char outline = 0;
    bool hasPivot = false;
    double pivotX = 0.5, pivotY = 0.5;
    std::string where;
};

/// Everything read from the art folder.
struct ArtSource {
    std::map<std::string, Palette> palettes;
    std::map<std::string, Grid> grids;
    std::vector<Sprite> sprites;
    std::vector<Animation> animations;
    std::vector<Variant> variants;
    std::vector<std::string> errors;

    /// Reads every *.txt file below `root` (sorted by path, so results never depend on the
    /// directory order). Errors are collected in `errors`; the caller decides to stop.
    void LoadTree(const std::filesystem::path& root);
    void LoadText(const std::string& text, const std::string& fileName);

    /// Applies the variants in the order they were written; a variant may clone an earlier one.
    /// Afterwards drops the abstract sprites and animations (names starting with '_'), which
    /// exist only to be cloned.
    void ExpandVariants();

    /// Resolves a letter through a palette chain; false when the letter is unknown.
    bool Lookup(const std::string& palette, char letter, Rgba& out) const;

    /// Draws a sprite to its final image (outline included). Errors go to `errors`.
    Image Render(const Sprite& sprite);
};

}  // namespace tw::artgen
