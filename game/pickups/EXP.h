#pragma once
#include <vector>

#include "engine/render/Sprite.h"
#include "game/pickups/Item.h"

namespace tw {
class SpriteRenderer;
}

/// An experience gem: one of the run's pooled pickups. Its picture tells its worth.
class EXP : public Item {
 public:
  /// Worth up to these values shows expSprites[0], then [1]; more shows [2].
  static constexpr float kSmallMax = 2;
  static constexpr float kMediumMax = 15;

  /// Small, medium and large gem.
  std::vector<const tw::Sprite*> expSprites;
  TW_SETTINGS_WITH_BASE(Item, expSprites)

  void setExp(float e);
  void addExp(float e);
  /// Picks the picture for the current worth.
  void setColor();
  /// The index into expSprites a gem of worth `e` shows.
  static int SpriteIndex(float e);

 protected:
  void Awake() override;
  void Start() override;

 private:
  tw::SpriteRenderer* sprite_ = nullptr;
};
