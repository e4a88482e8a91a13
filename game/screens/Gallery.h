#pragma once
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace tw {
class Image;
}  // namespace tw

/// The art review page ("Gallery"): every sprite and animation of the game's atlas, each in a
/// labelled cell, grouped by what it is (characters, each enemy family, projectiles, icons,
/// pickups and effects, tiles, interface). It opens with the three stage floors tiled edge to edge
/// with every character and enemy walking on them, to judge seams and readability at a glance.
///
/// The page scrolls with the mouse wheel, by dragging, with Up/Down (or W/S) held and a page at a
/// time with Space (Left/A a page back). Animated cells play their animation on real time, so
/// they keep moving at any time scale.
class Gallery : public tw::Component {
 public:
  tw::Ref<tw::ScrollRect> scroll;
  float keySpeed = 1800;  ///< canvas units a second while an arrow key is held
  float startOffset = 0;  ///< how far down the page it opens, canvas units
  TW_SETTINGS(scroll, keySpeed, startOffset)

  /// Adds a cell or figure whose image plays `animation`, drawn `scale` canvas units per pixel.
  void Animate(tw::Image* image, const tw::SpriteAnimation* animation, float scale);
  /// Animated images on the page.
  size_t AnimatedCount() const { return animated_.size(); }

 protected:
  void Update() override;

 private:
  struct Animated {
    tw::Image* image;
    tw::RectTransform* rect;
    const tw::SpriteAnimation* animation;
    float scale;
  };
  std::vector<Animated> animated_;
  bool placed_ = false;
};

/// Builds the page into the current scene (the scene "Gallery" does exactly this) and returns it.
Gallery* BuildGallery();

/// Registers the scene "Gallery", which builds the page from the atlas found below the resource
/// roots ("art/sprites.json"); without an atlas it says so on screen. Registers the engine's
/// components it uses.
void RegisterGalleryScene();
