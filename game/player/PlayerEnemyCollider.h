#pragma once
#include "engine/scene/Component.h"

namespace tw {
class CircleCollider;
}

/// On the character's contact collider (a child tagged "Player"). Every 0.5 s of game time it
/// switches the collider off and on again, which makes every enemy still touching the character
/// a new contact, so touching enemies keep dealing their contact damage. Touching a relic box
/// hands it to the run driver, which opens the chest.
class PlayerEnemyCollider : public tw::Component {
 public:
  static constexpr float kInterval = 0.5f;

  void UpdateCollider();

 protected:
  void Start() override;
  void OnDestroy() override;
  void OnTriggerEnter(tw::CircleCollider& other) override;
};
