// A mod's sprite pages: art/NAME.json, the frame list in the game's atlas form, with its PNG pages
// beside it in art/.
#include <cmath>
#include <cstdint>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "game/mods/ModLoad.h"
#include "game/mods/ModLoader.h"

namespace mods {

namespace {

using nlohmann::json;

// Pixel size of one PNG page. The sizes are kept in the order of the "textures" list, so a
// sprite's "texture" number is also the index of its page size.
struct PageSize {
  int w = 0, h = 0;
};

// The picture's size from its header; the reason in `why` when it is no PNG or too large to take.
std::optional<PageSize> PngSize(const std::string& bytes, std::string& why) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Twenty-four bytes are the least that hold what is read here: 8 of signature, 4 of chunk
  // length, 4 of chunk type, then width and height at 16 and 20. The length test has to come
  // first, because both compare calls and be32 read at fixed offsets.
  if (bytes.size() < 24 || bytes.compare(0, 8, std::string(reinterpret_cast<const char*>(kSignature), 8)) != 0 ||
      bytes.compare(12, 4, "IHDR") != 0) {
    why = "not a PNG picture";
    return std::nullopt;
  }
  // PNG stores numbers with the highest byte first: the bytes 00 00 04 00 give 1024. The cast to
  // unsigned char matters where char is signed, since a byte from 0x80 up would otherwise be
  // sign-extended and overwrite the higher bits of v.
  auto be32 = [&bytes](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  const uint32_t w = be32(16), h = be32(20);
  // The limit is tested while the values are still unsigned. Cast to int first, a width of
  // 0xFFFFFFFF would become -1 and slip under the upper bound. A side of exactly 2048 is accepted.
  if (w == 0 || h == 0 || w > static_cast<uint32_t>(ModLimits::kMaxImageSide) || h > static_cast<uint32_t>(ModLimits::kMaxImageSide)) {
    why = std::to_string(w) + " x " + std::to_string(h) + " pixels; a page may be at most " +
          std::to_string(ModLimits::kMaxImageSide) + " x " + std::to_string(ModLimits::kMaxImageSide);
    return std::nullopt;
  }
  return PageSize{static_cast<int>(w), static_cast<int>(h)};
}

// Takes JSON integers only, so 3.0 fails though 3 passes. An unsigned number too large for int64_t
// turns negative in get, and the callers' minimum of 0 then rejects it; keep that in mind before
// using a negative minimum.
bool WholeIn(const json& j, int min, int max) {
  return j.is_number_integer() && j.get<int64_t>() >= min && j.get<int64_t>() <= max;
}

bool FiniteIn(const json& j, double min, double max) {
  return j.is_number() && std::isfinite(j.get<double>()) && j.get<double>() >= min && j.get<double>() <= max;
}

// Printable ASCII, the space included. Bytes of UTF-8 letters lie above 0x7e and are refused.
bool SpriteName(const std::string& name) {
  if (name.empty() || name.size() > 128) return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) return false;
  }
  return true;
}

// The first problem of a frame list, as {object path, reason}; empty when it may be loaded.
std::pair<std::string, std::string> PageProblem(const json& j, const std::vector<PageSize>& pages) {
  if (const auto p = j.find("pixelsPerUnit"); p != j.end() && !FiniteIn(*p, 1, 1000)) return {"pixelsPerUnit", "expected a number from 1 to 1000"};
  // A missing section counts as an empty object, so a page may have sprites without animations. A
  // section that is present but null is handed back as null and fails the object test below.
  const json sprites = j.value("sprites", json::object());
  const json animations = j.value("animations", json::object());
  if (!sprites.is_object()) return {"sprites", "expected an object of sprites by name"};
  if (!animations.is_object()) return {"animations", "expected an object of animations by name"};
  if (sprites.size() + animations.size() > ModLimits::kMaxSprites) {
    return {"sprites", "more than " + std::to_string(ModLimits::kMaxSprites) + " sprites and animations"};
  }
  for (const auto& [name, s] : sprites.items()) {
    const std::string at = "sprites." + name;
    if (!SpriteName(name)) return {at, "a sprite name is 1 to 128 printable characters"};
    if (!s.is_object()) return {at, "expected an object"};
    // A sprite without "texture" lies on page 0. A value that is no integer becomes -1, which the
    // range test on the next line refuses.
    const int page = s.value("texture", json(0)).is_number_integer() ? s.value("texture", 0) : -1;
    if (page < 0 || page >= static_cast<int>(pages.size())) return {at + ".texture", "names no page of \"textures\""};
    const PageSize size = pages[static_cast<size_t>(page)];
    // The four numbers are bounded before they are read as int, so x + w and y + h reach at most
    // 4096 and cannot overflow.
    for (const char* key : {"x", "y", "w", "h"}) {
      if (!s.contains(key) || !WholeIn(s[key], 0, ModLimits::kMaxImageSide)) return {at + "." + key, "expected a whole number of pixels"};
    }
    const int x = s["x"], y = s["y"], w = s["w"], h = s["h"];
    // Touching the page's edge is allowed: on a page 256 wide, x = 200 with w = 56 fits, while w =
    // 57 ends at 257 and is refused.
    if (w == 0 || h == 0 || x + w > size.w || y + h > size.h) return {at, "the rectangle is empty or leaves its page"};
    for (const char* key : {"pivotX", "pivotY"}) {
      if (s.contains(key) && !FiniteIn(s[key], -4, 5)) return {at + "." + key, "expected a number from -4 to 5"};
    }
    if (s.contains("pixelsPerUnit") && !FiniteIn(s["pixelsPerUnit"], 1, 1000)) return {at + ".pixelsPerUnit", "expected a number from 1 to 1000"};
    if (const auto b = s.find("border"); b != s.end()) {
      if (!b->is_array() || b->size() != 4) return {at + ".border", "expected four whole numbers"};
      for (const json& v : *b) {
        if (!WholeIn(v, 0, ModLimits::kMaxImageSide)) return {at + ".border", "expected four whole numbers"};
      }
    }
  }
  for (const auto& [name, a] : animations.items()) {
    const std::string at = "animations." + name;
    if (!SpriteName(name)) return {at, "an animation name is 1 to 128 printable characters"};
    if (!a.is_object()) return {at, "expected an object"};
    if (a.contains("fps") && !FiniteIn(a["fps"], 0.01, 120)) return {at + ".fps", "expected a number from 0.01 to 120"};
    if (a.contains("loop") && !a["loop"].is_boolean()) return {at + ".loop", "expected true or false"};
    // Unlike "fps" and "loop", "frames" is required: when missing it becomes null, which is no
    // array.
    const json frames = a.value("frames", json());
    if (!frames.is_array() || frames.empty() || frames.size() > 256) return {at + ".frames", "expected a list of 1 to 256 sprite names"};
    for (size_t i = 0; i < frames.size(); ++i) {
      const json& f = frames[i];
      const std::string fat = at + ".frames[" + std::to_string(i) + "]";
      if (!f.is_string()) return {fat, "expected a sprite name"};
      // A frame may come from this same list, which is not registered yet, or from the sprites
      // loaded earlier. A sprite of a page that loads later is not found, so the path order of
      // frame lists matters.
      if (!sprites.contains(f.get<std::string>()) && tw::Sprites::Find(f.get<std::string>()) == nullptr) {
        return {fat, "names a sprite that does not exist: " + tw::LogQuoted(f.get<std::string>())};
      }
    }
  }
  // Success is the empty reason, not the empty path; the caller tests the second string.
  return {};
}

// Takes a frame list whole or not at all: the list is parsed, its pages are read and measured, the
// contents are checked against those sizes, and only then does the sprite reader see the text.
// Each early return leaves the registered sprites as they were.
void LoadPage(ModLoad& load, const ModFile& f) {
  if (f.size > ModLimits::kMaxTextBytes) {
    load.Refuse(f.relative, "", "larger than " + std::to_string(ModLimits::kMaxTextBytes) + " bytes");
    return;
  }
  const std::optional<std::string> text = load.Read(f);
  if (!text) return;
  std::string error;
  const std::optional<json> j = tw::ParseJsonText(*text, error, false, ModLimits::kMaxNesting);
  if (!j || !j->is_object()) {
    load.Refuse(f.relative, "", j ? "not a JSON object" : "not JSON (" + error + ")");
    return;
  }
  const json textures = j->value("textures", json());
  if (!textures.is_array() || textures.empty() || textures.size() > 8) {
    load.Refuse(f.relative, "textures", "expected a list of 1 to 8 PNG file names beside the frame list");
    return;
  }
  std::vector<PageSize> pages;
  std::vector<std::pair<const ModFile*, std::string>> pictures;
  const std::string folder = std::filesystem::path(f.relative).parent_path().generic_string();
  for (size_t i = 0; i < textures.size(); ++i) {
    const std::string at = "textures[" + std::to_string(i) + "]";
    // An entry that is no string becomes an empty name and so fails the plain-name test with the
    // same message.
    const std::string name = textures[i].is_string() ? textures[i].get<std::string>() : std::string();
    // A page is a file beside its frame list, named plainly: no folders, no way up or out.
    const bool plain = !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                       name.find("..") == std::string::npos && name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
    const ModFile* png = plain ? load.Find(folder + "/" + name) : nullptr;
    if (png == nullptr) {
      load.Refuse(f.relative, at, plain ? "no such page in the mod: " + tw::LogQuoted(name)
                                        : "a page is a .png file name beside the frame list (no folders, no \"..\")");
      return;
    }
    // The listed size is tested before Read, so an oversized picture is never brought into memory.
    if (png->size > ModLimits::kMaxImageBytes) {
      load.Refuse(png->relative, "", "larger than " + std::to_string(ModLimits::kMaxImageBytes >> 20) + " MB");
      return;
    }
    std::optional<std::string> bytes = load.Read(*png);
    if (!bytes) return;
    std::string why;
    const std::optional<PageSize> size = PngSize(*bytes, why);
    if (!size) {
      load.Refuse(png->relative, "", why);
      return;
    }
    pages.push_back(*size);
    // The bytes are moved, not copied, and kept until the end, where Took is given the same
    // content that was measured here.
    pictures.emplace_back(png, std::move(*bytes));
  }
  // Needs the complete page list, since a sprite may refer to a texture anywhere in it.
  if (const auto [at, why] = PageProblem(*j, pages); !why.empty()) {
    load.Refuse(f.relative, at, why);
    return;
  }
  // Whether a name existed has to be looked up before LoadAtlasText runs. Afterwards the page's
  // own sprites would be found too, and new ones would be reported as replacements.
  std::vector<std::pair<std::string, bool>> names;
  for (const char* section : {"sprites", "animations"}) {
    // The copy needs a name of its own: items() refers to the object it was called on, so looping
    // over a temporary would leave it dangling.
    const json list = j->value(section, json::object());
    for (const auto& [name, s] : list.items()) {
      const bool had = section[0] == 's' ? tw::Sprites::Find(name) != nullptr : tw::Sprites::FindAnimation(name) != nullptr;
      names.emplace_back(name, had);
    }
  }
  // The capture has to exist before the reader runs, as its logged errors are turned into refusals
  // below. Such errors do not end the function; the changes are still recorded.
  tw::LogCapture capture;
  tw::Sprites::LoadAtlasText(*text, f.path.parent_path().string(), f.relative);
  load.RefuseLogged(f.relative, capture.Errors(), "sprite atlas " + f.relative);
  load.Change(ModChange::Kind::SpritePage, f.relative, false);
  for (const auto& [name, had] : names) load.Change(ModChange::Kind::Sprite, name, had);
  load.Took(f, *text, false);
  for (const auto& [png, bytes] : pictures) load.Took(*png, bytes, false);
}

}  // namespace

// The first pass loads the lists lying directly in art/. The second also sees subfolders and
// exists only to report what lies there, so that a misplaced list does not vanish without a word;
// files in art/ itself turn up again and are passed over.
void LoadSpritePages(ModLoad& load) {
  for (const ModFile* f : load.FilesIn("art", ".json", false)) LoadPage(load, *f);
  for (const ModFile* f : load.FilesIn("art", ".json", true)) {
    if (std::filesystem::path(f->relative).parent_path() != "art") load.Refuse(f->relative, "", "frame lists lie directly in art/");
  }
}

}  // namespace mods
