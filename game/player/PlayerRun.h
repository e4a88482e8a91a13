#pragma once
#include <string_view>

#include "engine/scene/CurrentInstance.h"

namespace tw {
class GameObject;
}

/// The run's factors on the hits the player takes; neutral outside a run.
struct PlayerFactors {
  float damageGot = 1;
  int playerArmor = 0;
};

/// What the player needs of the run it plays in: the factors on its hits, the run's sound, where
/// its death and the relic boxes it touches are reported, and the weapon the poison item lends.
/// The run driver implements it and names itself the current run when it starts; the player
/// never sees the driver.
class PlayerRun : public tw::CurrentInstance<PlayerRun> {
 public:
  virtual ~PlayerRun() = default;

  virtual PlayerFactors FactorsForPlayer() const = 0;
  /// A sound effect of the run by clip name, over whatever else sounds.
  virtual void PlaySound(std::string_view clip) = 0;
  /// The player's health reached 0.
  virtual void PlayerDied() = 0;
  /// The character touched a relic box.
  virtual void GetRelicBox(tw::GameObject* box) = 0;
  /// The weapon the poison item lends, once the run has made it.
  virtual tw::GameObject* LentWeapon() const = 0;
};
