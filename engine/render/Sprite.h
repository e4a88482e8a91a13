#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"

namespace tw {

/// Pixels of one atlas page. Either a PNG file the backend loads, or pixels made in code
/// (the engine's built-in shapes, test atlases), row-major RGBA bytes from the top row down.
struct TextureSource {
  std::string path;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

/// A rectangle of an atlas page with a pivot. Measured in texture pixels, y from the top of the
/// page; the pivot is a fraction of the size from the left and from the BOTTOM. A border
/// (left, top, right, bottom, in pixels) marks a 9-slice UI sprite.
struct Sprite {
  std::string name;
  int texture = 0;
  int x = 0, y = 0, w = 0, h = 0;
  float pivotX = 0.5f, pivotY = 0.5f;
  int border[4] = {0, 0, 0, 0};
  float pixelsPerUnit = 20;

  bool HasBorder() const { return border[0] + border[1] + border[2] + border[3] > 0; }
  /// Size in world units.
  Vector2 Size() const { return {static_cast<float>(w) / pixelsPerUnit, static_cast<float>(h) / pixelsPerUnit}; }
};

/// A frame sequence: "<object>/<state>" in the atlas, at `fps` frames a second.
struct SpriteAnimation {
  std::string name;
  std::vector<const Sprite*> frames;
  float fps = 8;
  bool loop = true;

  /// Seconds one pass takes at speed 1.
  float Length() const { return fps > 0 ? static_cast<float>(frames.size()) / fps : 0.0f; }
  /// The frame shown `seconds` after the start (the last frame stays once a non-looping one ends).
  const Sprite* FrameAt(double seconds) const;
};

/// Every sprite and animation the game can name. The atlas made by the art tool
/// ("art/sprites.json" below the resource roots) is read on first use; tests and tools add their
/// own pages. Pointers handed out stay valid until Clear.
class Sprites {
 public:
  /// Reads an atlas description: {"pixelsPerUnit", "textures": [png...], "sprites": {...},
  /// "animations": {...}}; texture paths are relative to the file. False (logged) on failure.
  static bool LoadAtlas(const std::string& jsonPath);
  /// Same, from text already read; `folder` is where the page files are.
  static bool LoadAtlasText(std::string_view jsonText, const std::string& folder, std::string_view source);
  /// Reads the game's atlas once, if the resource roots have one.
  static void LoadDefault();

  static const Sprite* Find(std::string_view name);
  static const SpriteAnimation* FindAnimation(std::string_view name);

  /// Adds a page; returns its index for Sprite::texture.
  static int AddTexture(TextureSource page);
  /// Adds or replaces a sprite; returns the stored one.
  static const Sprite* AddSprite(const Sprite& sprite);
  static const SpriteAnimation* AddAnimation(const SpriteAnimation& animation);

  static const std::vector<TextureSource>& Textures();
  /// Counts Clear calls, so that backends know when to drop the pages they uploaded.
  static uint64_t Generation();

  /// Built-in sprites: a white square ("__white", for plain UI panels and fills) and a soft
  /// round dot ("__dot", the default particle).
  static const Sprite* White();
  static const Sprite* Dot();

  /// Forgets everything (tests); the built-ins come back on next use.
  static void Clear();
};

/// Template settings naming a sprite or an animation; a name that finds nothing is reported.
void from_json(const nlohmann::json& j, const Sprite*& sprite);
void from_json(const nlohmann::json& j, const SpriteAnimation*& animation);

}  // namespace tw
