/*
 * Holds the catalogue of atlas pages, sprites and animations shared by the whole program, and
 * resolves names to pointers. A lookup first makes sure that the built-in page exists and that the
 * default atlas has been tried, then searches the maps. Loading an atlas appends its pages, then
 * stores its sprites, then its animations, whose frames are pointers to stored sprites. Template
 * settings go through the same lookups. The state is changed without locking, so callers must not
 * use it from several threads at once.
 */
#include "engine/render/Sprite.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/scene/Settings.h"

namespace tw {
namespace {

// Sprites and animations sit behind unique_ptr, so their addresses hold while the maps grow. The
// std::less<> comparator lets a string_view be looked up without building a string. The white and
// dot pointers are borrowed from the sprites map and must be reset whenever it is cleared.
struct Catalogue {
  std::vector<TextureSource> textures;
  std::map<std::string, std::unique_ptr<Sprite>, std::less<>> sprites;
  std::map<std::string, std::unique_ptr<SpriteAnimation>, std::less<>> animations;
  uint64_t generation = 1;
  bool defaultTried = false;
  const Sprite* white = nullptr;
  const Sprite* dot = nullptr;
};

// A function-local static is built on first call, so use during another file's static
// initialisation still finds it constructed.
Catalogue& Cat() {
  static Catalogue c;
  return c;
}

// One small page holds the built-ins: an 8x8 white square (a little larger than one pixel so
// that filtering at its edges never bleeds) and a 32x32 soft dot.
void EnsureBuiltins() {
  // The white pointer doubles as the "already built" mark. LoadAtlasText and AddTexture come here
  // before adding pages, so the built-in page takes index 0, also after Clear.
  Catalogue& c = Cat();
  if (c.white != nullptr) return;
  TextureSource page;
  page.width = 48;
  page.height = 32;
  page.rgba.assign(static_cast<size_t>(page.width * page.height * 4), 0);
  auto put = [&](int x, int y, uint8_t a) {
    uint8_t* p = &page.rgba[static_cast<size_t>((y * page.width + x) * 4)];
    p[0] = p[1] = p[2] = 255;
    p[3] = a;
  };
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) put(x, y, 255);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Adding 0.5 samples at pixel centres, which makes the dot symmetric: x = 0 gives -0.96875
      // and x = 31 gives 0.96875.
      const float dx = (static_cast<float>(x) + 0.5f - 16) / 16, dy = (static_cast<float>(y) + 0.5f - 16) / 16;
      const float d = std::sqrt(dx * dx + dy * dy);
      const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
      // The square root lifts the faint part of the falloff: at distance 0.75 the alpha is 0.25
      // before it and 0.5 after, stored as 128. The offset of 16 leaves eight transparent columns
      // between the square and the dot.
      put(16 + x, y, static_cast<uint8_t>(std::lround(255 * std::sqrt(a))));
    }
  }
  const int index = static_cast<int>(c.textures.size());
  c.textures.push_back(std::move(page));
  Sprite white;
  white.name = "__white";
  white.texture = index;
  // Only the inner 4 x 4 pixels are used, leaving a white margin of two pixels on each side for
  // filtering.
  white.x = 2;
  white.y = 2;
  white.w = 4;
  white.h = 4;
  // Four pixels at 4 per unit make the square one world unit wide; the dot matches it with 32
  // pixels at 32 per unit.
  white.pixelsPerUnit = 4;
  auto& w = c.sprites[white.name];
  w = std::make_unique<Sprite>(white);
  c.white = w.get();
  Sprite dot;
  dot.name = "__dot";
  dot.texture = index;
  dot.x = 16;
  dot.y = 0;
  dot.w = 32;
  dot.h = 32;
  dot.pixelsPerUnit = 32;
  auto& d = c.sprites[dot.name];
  d = std::make_unique<Sprite>(dot);
  c.dot = d.get();
}

}  // namespace

// Without frames the result is null, and negative times show the first frame. With 4 frames at 8
// fps, 0.6 seconds gives floor(4.8) = 4, which wraps to frame 0 when looping and stays on frame 3
// otherwise.
const Sprite* SpriteAnimation::FrameAt(double seconds) const {
  if (frames.empty()) return nullptr;
  const auto n = static_cast<int64_t>(frames.size());
  auto i = static_cast<int64_t>(std::floor(std::max(0.0, seconds) * static_cast<double>(fps)));
  i = loop ? i % n : std::min(i, n - 1);
  return frames[static_cast<size_t>(i)];
}

bool Sprites::LoadAtlas(const std::string& jsonPath) {
  auto text = Resources::ReadFile(jsonPath);
  if (!text) {
    LogError("sprite atlas " + jsonPath + ": cannot read the file");
    return false;
  }
  return LoadAtlasText(*text, std::filesystem::path(jsonPath).parent_path().string(), jsonPath);
}

bool Sprites::LoadAtlasText(std::string_view jsonText, const std::string& folder, std::string_view source) {
  EnsureBuiltins();
  Catalogue& c = Cat();
  const std::string where = "sprite atlas " + std::string(source);
  // With exceptions switched off, malformed text comes back as a discarded value, which the next
  // test catches.
  nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    LogError(where + ": not a JSON object");
    return false;
  }
  // Values of the wrong type throw from the JSON library and end the load here; pages and sprites
  // stored before that point remain in the catalogue.
  try {
    const float ppu = j.value("pixelsPerUnit", 20.0f);
    std::vector<int> pageIndex;
    const nlohmann::json textures = j.value("textures", nlohmann::json::array());
    for (const auto& t : textures) {
      TextureSource page;
      page.path = (std::filesystem::path(folder) / t.get<std::string>()).string();
      // Sprites in the file number its pages from 0, while the catalogue numbers the pages of all
      // atlases together. If only the built-in page exists, the file's page 0 becomes catalogue
      // page 1.
      pageIndex.push_back(static_cast<int>(c.textures.size()));
      c.textures.push_back(std::move(page));
    }
    bool ok = true;
    // Bind the sections first: items() of a temporary would dangle inside the loop.
    const nlohmann::json sprites = j.value("sprites", nlohmann::json::object());
    const nlohmann::json animations = j.value("animations", nlohmann::json::object());
    for (const auto& [name, s] : sprites.items()) {
      Sprite sp;
      sp.name = name;
      const int page = s.value("texture", 0);
      // A bad page number costs only this sprite: loading goes on, but the final result is false.
      if (page < 0 || page >= static_cast<int>(pageIndex.size())) {
        LogError(where + ": sprite \"" + name + "\" names a texture that is not listed");
        ok = false;
        continue;
      }
      sp.texture = pageIndex[static_cast<size_t>(page)];
      sp.x = s.value("x", 0);
      sp.y = s.value("y", 0);
      sp.w = s.value("w", 0);
      sp.h = s.value("h", 0);
      sp.pivotX = s.value("pivotX", 0.5f);
      sp.pivotY = s.value("pivotY", 0.5f);
      sp.pixelsPerUnit = s.value("pixelsPerUnit", ppu);
      // Anything other than a four-element array leaves the border at zero, so the sprite is not
      // 9-sliced.
      if (auto b = s.find("border"); b != s.end() && b->is_array() && b->size() == 4) {
        for (size_t k = 0; k < 4; ++k) sp.border[k] = (*b)[k].get<int>();
      }
      AddSprite(sp);
    }
    // Animations come after the sprites because their frames are resolved by name, and a frame
    // from this same atlas must already be stored.
    for (const auto& [name, a] : animations.items()) {
      SpriteAnimation anim;
      anim.name = name;
      anim.fps = a.value("fps", 8.0f);
      anim.loop = a.value("loop", true);
      const nlohmann::json frames = a.value("frames", nlohmann::json::array());
      for (const auto& f : frames) {
        const Sprite* frame = Find(f.get<std::string>());
        if (frame == nullptr) {
          LogError(where + ": animation \"" + name + "\" names a missing sprite \"" + f.get<std::string>() + "\"");
          ok = false;
          continue;
        }
        anim.frames.push_back(frame);
      }
      AddAnimation(anim);
    }
    return ok;
  } catch (const std::exception& e) {
    LogError(where + ": " + e.what());
    return false;
  }
}

void Sprites::LoadDefault() {
  Catalogue& c = Cat();
  if (c.defaultTried) return;
  // Set before loading, because LoadAtlasText calls Find for animation frames and Find calls back
  // here; otherwise the load would recurse. It also means that an absent or broken atlas is not
  // tried again until Clear.
  c.defaultTried = true;
  const std::string path = Resources::Locate("art/sprites.json");
  if (!path.empty()) LoadAtlas(path);
}

const Sprite* Sprites::Find(std::string_view name) {
  EnsureBuiltins();
  LoadDefault();
  auto& m = Cat().sprites;
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second.get();
}

const SpriteAnimation* Sprites::FindAnimation(std::string_view name) {
  EnsureBuiltins();
  LoadDefault();
  auto& m = Cat().animations;
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second.get();
}

int Sprites::AddTexture(TextureSource page) {
  EnsureBuiltins();
  Cat().textures.push_back(std::move(page));
  return static_cast<int>(Cat().textures.size()) - 1;
}

const Sprite* Sprites::AddSprite(const Sprite& sprite) {
  // Indexing creates an empty slot for a new name, so a null slot means that the sprite was not
  // there before.
  auto& slot = Cat().sprites[sprite.name];
  // Replacing in place keeps pointers that renderers already hold valid.
  if (slot) {
    *slot = sprite;
  } else {
    slot = std::make_unique<Sprite>(sprite);
  }
  return slot.get();
}

const SpriteAnimation* Sprites::AddAnimation(const SpriteAnimation& animation) {
  // An existing animation is overwritten in place too, so pointers handed out earlier see the new
  // frames.
  auto& slot = Cat().animations[animation.name];
  if (slot) {
    *slot = animation;
  } else {
    slot = std::make_unique<SpriteAnimation>(animation);
  }
  return slot.get();
}

const std::vector<TextureSource>& Sprites::Textures() {
  EnsureBuiltins();
  return Cat().textures;
}

uint64_t Sprites::Generation() { return Cat().generation; }

const Sprite* Sprites::White() {
  EnsureBuiltins();
  return Cat().white;
}

const Sprite* Sprites::Dot() {
  EnsureBuiltins();
  return Cat().dot;
}

void Sprites::Clear() {
  Catalogue& c = Cat();
  c.textures.clear();
  // This destroys the sprites, so pointers from Find, White and Dot dangle afterwards and must be
  // fetched again. The generation is raised rather than reset, so that a backend comparing numbers
  // notices the change.
  c.sprites.clear();
  c.animations.clear();
  c.white = c.dot = nullptr;
  c.defaultTried = false;
  ++c.generation;
}

// The target is cleared first, so each early return leaves null. JSON null and an empty name mean
// "no sprite" and are not reported; an unknown name is reported only while a SettingsReader is
// current.
void from_json(const nlohmann::json& j, const Sprite*& sprite) {
  sprite = nullptr;
  if (j.is_null()) return;
  const std::string name = j.get<std::string>();
  if (name.empty()) return;
  sprite = Sprites::Find(name);
  if (sprite == nullptr) {
    if (SettingsReader* r = SettingsReader::Current()) r->MissingAsset("sprite", name);
  }
}

// Follows the same rules as the sprite overload, but searches the animations.
void from_json(const nlohmann::json& j, const SpriteAnimation*& animation) {
  animation = nullptr;
  if (j.is_null()) return;
  const std::string name = j.get<std::string>();
  if (name.empty()) return;
  animation = Sprites::FindAnimation(name);
  if (animation == nullptr) {
    if (SettingsReader* r = SettingsReader::Current()) r->MissingAsset("animation", name);
  }
}

}  // namespace tw
