/*
 * Turns text descriptions of pixel art into images in three steps that share the maps and lists of
 * one ArtSource. Loading parses statements into palettes, grids, sprites, animations and variants;
 * expansion then copies base sprites and animations under new names; rendering composes one
 * sprite's grids into pixels. Statements refer to each other by name, and those names are resolved
 * only during expansion and rendering, so a grid or palette may be defined after the sprite that
 * uses it or in another file. Expansion therefore has to wait until every file is loaded. Problems
 * are added to the shared error list as text and work goes on, so one run can report many of them.
 */
#include "tools/artgen/ArtSource.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

namespace tw::artgen {
namespace {

// Splits on runs of whitespace, so indentation and column alignment carry no meaning. A line of
// spaces gives an empty vector, which is why callers rule out blank lines before they read element
// 0.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string word;
    while (in >> word) out.push_back(word);
    return out;
}

// The whole token has to be a number: "12" passes, while "12x" fails the end-pointer check. A
// leading minus is accepted, a leading plus is not.
bool ParseInt(const std::string& s, int& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

// std::stod reports malformed and out-of-range input by throwing; the catch turns both into a
// plain false. Comparing the used length rejects trailing characters, as in "0.5x".
bool ParseDouble(const std::string& s, double& v) {
    try {
        size_t used = 0;
        v = std::stod(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

// Takes two hex digits per channel: "ff8000" gives 255, 128, 0 with alpha left at 255, and
// "ff800040" gives the same colour with alpha 64. The output is written only once every pair has
// parsed.
bool ParseHex(const std::string& s, Rgba& c) {
    if (s.size() != 6 && s.size() != 8) return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < s.size() / 2; ++i) {
        auto [p, ec] = std::from_chars(s.data() + i * 2, s.data() + i * 2 + 2, v[i], 16);
        if (ec != std::errc() || p != s.data() + i * 2 + 2) return false;
    }
    c = {static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]),
         static_cast<uint8_t>(v[3])};
    return true;
}

// On return i stands on the last pair taken, so the caller's own ++i moves to the next option.
// With no pair after the keyword the result is false, and the caller's else-if chain ends up
// reporting the option as unknown.
bool ParseSwaps(const std::vector<std::string>& w, size_t& i, std::map<char, char>& swaps) {
    // "swap ab cd": every token after the keyword that is exactly two letters is one pair.
    bool any = false;
    // "at" is also two letters long but starts a layer's position option, so it ends the list:
    // "swap ab cd at 3 4" yields two pairs and then a position.
    while (i + 1 < w.size() && w[i + 1].size() == 2 && w[i + 1] != "at") {
        swaps[w[i + 1][0]] = w[i + 1][1];
        ++i;
        any = true;
    }
    return any;
}

bool IsBlank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// Only a '#' that is the first visible character marks a comment; later in a line it is an
// ordinary character.
bool IsComment(const std::string& line) {
    size_t p = line.find_first_not_of(" \t");
    return p != std::string::npos && line[p] == '#';
}

}  // namespace

void ArtSource::LoadTree(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // The error_code overloads report a failed directory walk through ec instead of throwing.
    // Files found before the failure are still loaded below.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".txt") files.push_back(it->path());
    }
    if (ec) errors.push_back(root.string() + ": " + ec.message());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        // Binary mode hands over the bytes unchanged; LoadText removes carriage returns itself, so
        // both line-ending styles parse alike.
        std::ifstream in(f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        // A path relative to the root, with forward slashes, keeps error messages the same
        // wherever the art folder lies.
        LoadText(ss.str(), std::filesystem::relative(f, root).generic_string());
    }
}

// Adds to what earlier calls have loaded. The outer loop reads one statement per turn; block
// statements move the shared index n on to their "end" line, and the outer ++n then steps past it.
void ArtSource::LoadText(const std::string& text, const std::string& fileName) {
    std::vector<std::string> lines;
    {
        std::string cur;
        for (char c : text) {
            if (c == '\n') {
                lines.push_back(cur);
                cur.clear();
            } else if (c != '\r') {
                cur += c;
            }
        }
        // Keeps a last line that has no newline after it.
        if (!cur.empty()) lines.push_back(cur);
    }

    // These defaults are local to the call, so a "set" statement affects only sprites further down
    // in the same text.
    char defaultOutline = 0;
    double defaultPivotX = 0.5, defaultPivotY = 0.5;
    // Line indices count from 0, while messages count from 1.
    auto where = [&](size_t n) { return fileName + ":" + std::to_string(n + 1); };
    auto fail = [&](size_t n, const std::string& msg) { errors.push_back(where(n) + ": " + msg); };

    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (IsBlank(line) || IsComment(line)) continue;
        std::vector<std::string> w = Split(line);
        const std::string& kw = w[0];

        if (kw == "set") {
            // The pivot branch below has an empty body because its condition has already parsed
            // both numbers into the defaults.
            if (w.size() == 3 && w[1] == "outline") {
                // 0 switches the outline off; otherwise just the first character of the word is
                // used.
                defaultOutline = (w[2] == "none") ? 0 : w[2][0];
            } else if (w.size() == 4 && w[1] == "pivot" && ParseDouble(w[2], defaultPivotX) &&
                       ParseDouble(w[3], defaultPivotY)) {
            } else {
                fail(n, "bad set statement");
            }
        } else if (kw == "palette") {
            if (w.size() < 2 || w.size() > 3) {
                fail(n, "palette NAME [PARENT]");
                continue;
            }
            Palette p;
            p.name = w[1];
            // Without a named parent a palette extends "base". The base palette itself gets none,
            // which ends the chain that Lookup follows.
            if (w.size() == 3) p.parent = w[2];
            else if (p.name != "base") p.parent = "base";
            for (++n; n < lines.size(); ++n) {
                if (IsBlank(lines[n]) || IsComment(lines[n])) continue;
                auto pw = Split(lines[n]);
                if (pw[0] == "end") break;
                Rgba c;
                // Words after the colour are ignored, so an entry can carry a trailing note.
                if (pw.size() < 2 || pw[0].size() != 1 || !ParseHex(pw[1], c)) {
                    fail(n, "palette entry must be: LETTER RRGGBB[AA]");
                    continue;
                }
                if (pw[0][0] == '.') fail(n, "'.' is always transparent");
                p.colours[pw[0][0]] = c;
            }
            // A repeated name is reported and the later definition replaces the earlier one. By
            // now n stands on the closing line of the block, so that is the line the message
            // names.
            if (palettes.count(p.name)) fail(n, "palette " + p.name + " defined twice");
            palettes[p.name] = p;
        } else if (kw == "grid") {
            if (w.size() < 2 || w.size() > 3) {
                fail(n, "grid NAME [PALETTE]");
                continue;
            }
            Grid g;
            g.name = w[1];
            // Has to be taken before the loop below moves n, so that later messages point at the
            // grid's header.
            g.where = where(n);
            if (w.size() == 3) g.palette = w[2];
            for (++n; n < lines.size(); ++n) {
                // Comments are skipped inside a grid too, so '#' cannot be the first letter of a
                // row.
                if (IsComment(lines[n])) continue;
                auto gw = Split(lines[n]);
                if (gw.empty()) continue;
                if (gw[0] == "end") break;
                // Only the first word of a line is the row. Gaps must be written as '.', and
                // anything after a space is dropped.
                g.rows.push_back(gw[0]);
            }
            g.h = static_cast<int>(g.rows.size());
            // The longest row sets the width and shorter ones are padded on the right: "ab" beside
            // "abcd" becomes "ab..". Render relies on this rectangle when it indexes rows by
            // column.
            for (auto& r : g.rows) g.w = std::max<int>(g.w, static_cast<int>(r.size()));
            for (auto& r : g.rows) r.resize(g.w, '.');
            if (grids.count(g.name)) fail(n, "grid " + g.name + " defined twice");
            grids[g.name] = g;
        } else if (kw == "sprite") {
            if (w.size() < 2) {
                fail(n, "sprite NAME [options]");
                continue;
            }
            Sprite s;
            s.name = w[1];
            s.where = where(n);
            // The defaults are copied first so that options on the sprite's own line can override
            // them.
            s.outline = defaultOutline;
            s.pivotX = defaultPivotX;
            s.pivotY = defaultPivotY;
            for (size_t i = 2; i < w.size(); ++i) {
                // Each branch checks the word count before parsing, and i then skips the values
                // consumed. When a value does not parse, the chain falls through to the error
                // branch and the values are tried as options themselves, so "pivot 0.5 x" gives
                // three messages.
                if (w[i] == "pivot" && i + 2 < w.size() && ParseDouble(w[i + 1], s.pivotX) &&
                    ParseDouble(w[i + 2], s.pivotY)) {
                    i += 2;
                } else if (w[i] == "size" && i + 2 < w.size() && ParseInt(w[i + 1], s.w) &&
                           ParseInt(w[i + 2], s.h)) {
                    i += 2;
                } else if (w[i] == "border" && i + 4 < w.size() && ParseInt(w[i + 1], s.border[0]) &&
                           ParseInt(w[i + 2], s.border[1]) && ParseInt(w[i + 3], s.border[2]) &&
                           ParseInt(w[i + 4], s.border[3])) {
                    s.hasBorder = true;
                    i += 4;
                } else if (w[i] == "outline" && i + 1 < w.size()) {
                    s.outline = (w[i + 1] == "none") ? 0 : w[i + 1][0];
                    ++i;
                } else if (w[i] == "palette" && i + 1 < w.size()) {
                    s.palette = w[++i];
                } else {
                    fail(n, "unknown sprite option '" + w[i] + "'");
                }
            }
            for (++n; n < lines.size(); ++n) {
                if (IsBlank(lines[n]) || IsComment(lines[n])) continue;
                auto lw = Split(lines[n]);
                if (lw[0] == "end") break;
                // A bad line is reported and skipped, and the block continues until "end", so the
                // sprite keeps its other layers.
                if (lw[0] != "layer" || lw.size() < 2) {
                    fail(n, "expected: layer GRID [options] or end");
                    continue;
                }
                Layer l;
                l.grid = lw[1];
                l.where = where(n);
                for (size_t i = 2; i < lw.size(); ++i) {
                    if (lw[i] == "at" && i + 2 < lw.size() && ParseInt(lw[i + 1], l.x) &&
                        ParseInt(lw[i + 2], l.y)) {
                        i += 2;
                    } else if (lw[i] == "flip") {
                        l.flipX = true;
                    } else if (lw[i] == "flipy") {
                        l.flipY = true;
                    } else if (lw[i] == "rot" && i + 1 < lw.size() && ParseInt(lw[i + 1], l.rotate)) {
                        // Converts degrees to quarter turns in the range 0 to 3, which is what
                        // Render switches on. For -90 the steps give -1, then 3; 450 gives 5, then
                        // 1; angles between quarter turns are cut towards zero, so 45 becomes 0.
                        l.rotate = ((l.rotate / 90) % 4 + 4) % 4;
                        ++i;
                    } else if (lw[i] == "scale" && i + 1 < lw.size() && ParseInt(lw[i + 1], l.scale) &&
                               l.scale >= 1) {
                        ++i;
                    } else if (lw[i] == "swap" && ParseSwaps(lw, i, l.swaps)) {
                    } else if (lw[i] == "palette" && i + 1 < lw.size()) {
                        l.palette = lw[++i];
                    } else if (lw[i] == "paint" && i + 1 < lw.size() && lw[i + 1].size() == 1) {
                        l.paint = lw[++i][0];
                    } else {
                        fail(n, "unknown layer option '" + lw[i] + "'");
                    }
                }
                // List order is drawing order: later layers cover earlier ones.
                s.layers.push_back(l);
            }
            sprites.push_back(s);
        } else if (kw == "anim") {
            // anim NAME fps F [loop|once] frames A B C ...
            Animation a;
            a.where = where(n);
            if (w.size() < 2) {
                fail(n, "anim NAME fps F [loop|once] frames ...");
                continue;
            }
            a.name = w[1];
            size_t i = 2;
            for (; i < w.size(); ++i) {
                if (w[i] == "fps" && i + 1 < w.size() && ParseDouble(w[i + 1], a.fps)) {
                    ++i;
                } else if (w[i] == "loop") {
                    a.loop = true;
                } else if (w[i] == "once") {
                    a.loop = false;
                } else if (w[i] == "frames") {
                    // Takes every remaining word as a frame name, so "frames" has to be the last
                    // option; "loop" written after it would be read as a frame.
                    a.frames.assign(w.begin() + static_cast<long>(i) + 1, w.end());
                    break;
                } else {
                    fail(n, "unknown anim option '" + w[i] + "'");
                }
            }
            if (a.frames.empty()) fail(n, "animation " + a.name + " has no frames");
            animations.push_back(a);
        } else if (kw == "variant") {
            // variant NEW from BASE [swap ab ..] [palette P] [shift X Y] [grow W H]
            //         [outline C|none] [pivot X Y] [add GRID X Y [flip]]...
            Variant v;
            v.where = where(n);
            if (w.size() < 4 || w[2] != "from") {
                fail(n, "variant NEW from BASE [options]");
                continue;
            }
            v.name = w[1];
            v.base = w[3];
            for (size_t i = 4; i < w.size(); ++i) {
                if (w[i] == "swap" && ParseSwaps(w, i, v.swaps)) {
                } else if (w[i] == "palette" && i + 1 < w.size()) {
                    v.palette = w[++i];
                } else if (w[i] == "replace" && i + 1 < w.size() && w[i + 1].find('=') != std::string::npos) {
                    // Splits at the first '=': "head=helm" makes cloned layers that use grid head
                    // draw helm instead.
                    const std::string& r = w[++i];
                    v.replaceGrids[r.substr(0, r.find('='))] = r.substr(r.find('=') + 1);
                } else if (w[i] == "shift" && i + 2 < w.size() && ParseInt(w[i + 1], v.shiftX) &&
                           ParseInt(w[i + 2], v.shiftY)) {
                    i += 2;
                } else if (w[i] == "grow" && i + 2 < w.size() && ParseInt(w[i + 1], v.growW) &&
                           ParseInt(w[i + 2], v.growH)) {
                    i += 2;
                } else if (w[i] == "outline" && i + 1 < w.size()) {
                    // A separate flag is needed because an outline of 0 is itself a valid request,
                    // namely to remove the base's outline.
                    v.hasOutline = true;
                    v.outline = (w[i + 1] == "none") ? 0 : w[i + 1][0];
                    ++i;
                } else if (w[i] == "pivot" && i + 2 < w.size() && ParseDouble(w[i + 1], v.pivotX) &&
                           ParseDouble(w[i + 2], v.pivotY)) {
                    v.hasPivot = true;
                    i += 2;
                } else if (w[i] == "add" && i + 3 < w.size()) {
                    Layer l;
                    l.grid = w[i + 1];
                    l.where = v.where;
                    // The three words are skipped even when a coordinate is bad, so the mistake
                    // gives one message rather than one per word.
                    if (!ParseInt(w[i + 2], l.x) || !ParseInt(w[i + 3], l.y)) fail(n, "add GRID X Y");
                    i += 3;
                    // "flip" counts only directly after the coordinates of the layer it belongs
                    // to.
                    if (i + 1 < w.size() && w[i + 1] == "flip") {
                        l.flipX = true;
                        ++i;
                    }
                    v.extraLayers.push_back(l);
                } else {
                    fail(n, "unknown variant option '" + w[i] + "'");
                }
            }
            variants.push_back(v);
        } else {
            fail(n, "unknown statement '" + kw + "'");
        }
    }
}

// Meant to run once, after loading: the variant list is kept, so another call would clone again
// from whatever bases remain.
void ArtSource::ExpandVariants() {
    // Matches the base itself and names below it, with '/' as the boundary: "orc" owns "orc" and
    // "orc/walk" but not "orcish".
    auto belongs = [](const std::string& name, const std::string& base) {
        return name == base || (name.size() > base.size() && name.compare(0, base.size(), base) == 0 &&
                                name[base.size()] == '/');
    };
    for (const Variant& v : variants) {
        // The count is fixed before cloning because clones go into the same list. For a variant
        // "orc/red" of "orc" the clones match the base as well, and a live size would keep the
        // loop running without end.
        size_t before = sprites.size();
        for (size_t i = 0; i < before; ++i) {
            if (!belongs(sprites[i].name, v.base)) continue;
            // Works on a copy, since push_back below may reallocate the list and invalidate
            // references into it.
            Sprite s = sprites[i];
            // Keeps the part after the base name: with base "orc" and variant "red", "orc/walk"
            // becomes "red/walk".
            s.name = v.name + s.name.substr(v.base.size());
            s.where = v.where;
            for (Layer& l : s.layers) {
                // Swaps compose: a letter the base already swapped is swapped again.
                std::map<char, char> composed = l.swaps;
                // If the base turns a into b and the variant turns b into c, the clone turns a
                // into c.
                for (auto& [from, to] : composed) {
                    auto it = v.swaps.find(to);
                    if (it != v.swaps.end()) to = it->second;
                }
                // Letters the base left alone take the variant's swap directly. One the base
                // already swaps keeps the result composed above, because the variant sees the
                // letter after the base's swap.
                for (auto& [from, to] : v.swaps) {
                    if (!composed.count(from)) composed[from] = to;
                }
                l.swaps = composed;
                // Looks up the grid name the layer has now, so a variant of a variant must name
                // the grid put in by the earlier one.
                auto rep = v.replaceGrids.find(l.grid);
                if (rep != v.replaceGrids.end()) l.grid = rep->second;
                l.x += v.shiftX;
                l.y += v.shiftY;
            }
            if (!v.palette.empty()) s.palette = v.palette;
            // Appended after the loop above, so swaps, replacements and the shift do not touch the
            // extras, and they are drawn last.
            for (const Layer& l : v.extraLayers) s.layers.push_back(l);
            // A width of 0 means the canvas fits its layers, and such a canvas grows by itself.
            if (s.w > 0) {
                s.w += v.growW;
                s.h += v.growH;
            }
            if (v.hasOutline) s.outline = v.outline;
            if (v.hasPivot) {
                s.pivotX = v.pivotX;
                s.pivotY = v.pivotY;
            }
            sprites.push_back(s);
        }
        size_t animsBefore = animations.size();
        for (size_t i = 0; i < animsBefore; ++i) {
            if (!belongs(animations[i].name, v.base)) continue;
            Animation a = animations[i];
            a.name = v.name + a.name.substr(v.base.size());
            for (auto& f : a.frames) {
                // Frames outside the base keep their names, so a clone can share them: "orc/walk1"
                // becomes "red/walk1" while "fx/dust" stays.
                if (belongs(f, v.base)) f = v.name + f.substr(v.base.size());
            }
            animations.push_back(a);
        }
        // Only sprites count here; a base that matches nothing but animations is still reported.
        if (sprites.size() == before) errors.push_back(v.where + ": variant base " + v.base + " has no sprites");
    }
    // Has to come after all variants are applied, as the names starting with '_' serve as their
    // bases until then.
    std::erase_if(sprites, [](const Sprite& s) { return s.name.empty() || s.name[0] == '_'; });
    std::erase_if(animations, [](const Animation& a) { return a.name.empty() || a.name[0] == '_'; });
}

// An empty palette name means "base". A name that is not defined ends the search with false
// instead of falling back to "base", and out is left untouched on failure.
bool ArtSource::Lookup(const std::string& palette, char letter, Rgba& out) const {
    std::string name = palette.empty() ? "base" : palette;
    std::set<std::string> seen;
    // The set of visited names ends the walk when palettes name each other as parents in a circle.
    while (!name.empty() && seen.insert(name).second) {
        auto it = palettes.find(name);
        if (it == palettes.end()) return false;
        auto c = it->second.colours.find(letter);
        if (c != it->second.colours.end()) {
            out = c->second;
            return true;
        }
        name = it->second.parent;
    }
    return false;
}

namespace {

void BlendOver(Rgba& dst, const Rgba& src) {
    // An opaque source or an empty destination needs no mixing. Together with the zero-alpha
    // return below, this keeps outA above 0, which the division in mix depends on.
    if (src.a == 255 || dst.a == 0) {
        dst = src;
        return;
    }
    if (src.a == 0) return;
    // Straight-alpha "over"; integer maths keeps the output identical on every machine.
    int sa = src.a, da = dst.a;
    // For example, red 255 at alpha 128 over opaque black gives outA = 128 + 127 = 255 and a red
    // of 255 * 128 / 255 = 128.
    int outA = sa + da * (255 - sa) / 255;
    auto mix = [&](int s, int d) { return static_cast<uint8_t>((s * sa + d * da * (255 - sa) / 255) / outA); };
    dst = {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), static_cast<uint8_t>(outA)};
}

}  // namespace

// Works in two passes: the first finds each layer's grid and drawn size, which fixes the canvas,
// and the second paints the layers in order. An outline, if set, is added last.
Image ArtSource::Render(const Sprite& sprite) {
    struct Placed {
        const Layer* layer;
        const Grid* grid;
        int w, h;  // after rotation and scale
    };
    std::vector<Placed> placed;
    // Extents start at the origin, so parts of a layer at negative coordinates never enlarge the
    // canvas; they are clipped.
    int maxX = 0, maxY = 0;
    for (const Layer& l : sprite.layers) {
        auto it = grids.find(l.grid);
        if (it == grids.end()) {
            errors.push_back(l.where + ": unknown grid " + l.grid + " in sprite " + sprite.name);
            continue;
        }
        const Grid& g = it->second;
        // An odd number of quarter turns exchanges the sides: a grid 3 wide and 5 high, turned
        // once at scale 2, covers 10 by 6 pixels.
        int w = (l.rotate % 2 ? g.h : g.w) * l.scale;
        int h = (l.rotate % 2 ? g.w : g.h) * l.scale;
        placed.push_back({&l, &g, w, h});
        maxX = std::max(maxX, l.x + w);
        maxY = std::max(maxY, l.y + h);
    }
    // An explicit size wins over the fitted one on each axis separately, and layers reaching past
    // it are cut off.
    int cw = sprite.w > 0 ? sprite.w : maxX;
    int ch = sprite.h > 0 ? sprite.h : maxY;
    if (cw <= 0 || ch <= 0) {
        errors.push_back(sprite.where + ": sprite " + sprite.name + " is empty");
        // The caller still gets a valid image, a single transparent pixel, alongside the error.
        return Image(1, 1);
    }
    Image canvas(cw, ch);
    std::set<std::string> reported;  // one message per grid and letter, not per pixel
    for (const Placed& p : placed) {
        const Layer& l = *p.layer;
        const Grid& g = *p.grid;
        // The most specific palette wins: layer, then sprite, then grid. If all are empty, Lookup
        // uses "base".
        std::string pal = !l.palette.empty() ? l.palette : !sprite.palette.empty() ? sprite.palette : g.palette;
        for (int y = 0; y < p.h; ++y) {
            for (int x = 0; x < p.w; ++x) {
                int tx = x + l.x, ty = y + l.y;
                if (tx < 0 || ty < 0 || tx >= cw || ty >= ch) continue;
                // Map the destination pixel back to the grid: undo scale, flips, then rotation.
                int sx = x / l.scale, sy = y / l.scale;
                // The size in grid cells after rotation. The division is exact because p.w and p.h
                // were multiplied by the scale.
                int rw = p.w / l.scale, rh = p.h / l.scale;
                // Flips mirror the picture as already turned, so a layer that has both is rotated
                // first and flipped second.
                if (l.flipX) sx = rw - 1 - sx;
                if (l.flipY) sy = rh - 1 - sy;
                int gx = sx, gy = sy;
                // Example for one clockwise turn of a grid 3 wide and 2 high: the turned picture
                // is 2 wide, and its top-right cell (1, 0) reads gx = 0, gy = 2 - 1 - 1 = 0, the
                // grid's top-left letter.
                switch (l.rotate) {
                    case 1: gx = sy; gy = g.h - 1 - sx; break;
                    case 2: gx = g.w - 1 - sx; gy = g.h - 1 - sy; break;
                    case 3: gx = g.w - 1 - sy; gy = sx; break;
                    default: break;
                }
                char c = g.rows[gy][gx];
                // Tested before the swap, so transparent cells cannot be swapped into a colour;
                // the second test lets a swap to '.' erase a letter.
                if (c == '.') continue;
                auto sw = l.swaps.find(c);
                if (sw != l.swaps.end()) c = sw->second;
                if (c == '.') continue;
                // Comes after both transparency tests, so paint recolours the shape without
                // filling its gaps.
                if (l.paint) c = l.paint;
                Rgba colour;
                if (!Lookup(pal, c, colour)) {
                    if (!reported.insert(g.name + c).second) continue;
                    errors.push_back(g.where + ": letter '" + std::string(1, c) + "' not in palette '" +
                                     (pal.empty() ? "base" : pal) + "' (sprite " + sprite.name + ")");
                    continue;
                }
                BlendOver(canvas.At(tx, ty), colour);
            }
        }
    }
    if (!sprite.outline) return canvas;

    Rgba ink;
    // The outline letter is resolved through the sprite's palette alone, not through those of its
    // layers or grids. If that fails, the drawing is returned without the added border.
    if (!Lookup(sprite.palette, sprite.outline, ink)) {
        errors.push_back(sprite.where + ": outline letter not in palette");
        return canvas;
    }
    // The outline sits outside the drawing, so the canvas grows by one pixel on each side.
    Image out(cw + 2, ch + 2);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) out.At(x + 1, y + 1) = canvas.At(x, y);
    // Pixels under half opacity do not count as part of the shape, and neither does anything
    // outside the image.
    auto solid = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < out.w && y < out.h && out.At(x, y).a >= 128;
    };
    // Ink goes into a copy while neighbours are read from out. Writing into out would make fresh
    // ink count as solid and spread the outline across the canvas.
    Image result = out;
    for (int y = 0; y < out.h; ++y) {
        for (int x = 0; x < out.w; ++x) {
            if (out.At(x, y).a >= 128) continue;
            // Only the four direct neighbours count, so diagonal corners stay open: a single solid
            // pixel gets four ink pixels in a plus shape.
            if (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1)) {
                result.At(x, y) = ink;
            }
        }
    }
    return result;
}

}  // namespace tw::artgen
