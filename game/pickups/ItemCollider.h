#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"

class Player;

/// The pickup radius: a trigger on the character's child named "ItemCollider". The run driver
/// scales it by the run's item area when the run starts. A gem that touches it starts to fly to
/// the character; so does a container's item once the container is broken open.
class ItemCollider : public tw::Component {
 public:
  tw::Ref<Player> player;
  TW_SETTINGS(player)

 protected:
  void OnTriggerEnter(tw::CircleCollider& other) override;
};
