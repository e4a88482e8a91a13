#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"

/// A scripted player for headless runs. With `wander` it steers through the controller axes, one
/// leg at a time: a random heading held for a second or a few, now and then at half deflection
/// or standing still. With `kite` as well, enemies close by push its heading away from them, as a
/// player keeps out of a crowd while the weapons work, and with no enemy near it walks to the
/// nearest gem lying in sight. Every draw goes through the engine's
/// generator, so a seed replays the same walk. `kite` also plays the loot: it walks to containers
/// and what they reveal, and to relic boxes, uses a magnet when many gems lie about, meat when
/// hurt and a bomb or poison when crowded, and at a relic chest takes the evolution when one is
/// offered, else a relic. With `invincible` the run's player ignores damage,
/// so a whole run's load can be measured. Whatever it steers with, it takes a level-up choice as
/// soon as the panel offers them, and presses OK on the clear and game-over panels.
class SimBot : public tw::Component {
 public:
  bool wander = true;
  bool kite = false;
  bool invincible = false;
  TW_SETTINGS(wander, kite, invincible)

  /// The deflection it holds now.
  tw::Vector2 axes() const { return axes_; }

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  void NextLeg();
  /// With the level-up panel open, presses one of its choices (a seeded draw) and then Select,
  /// as a player would.
  void PickLevelUpChoice();
  /// Gets through the panels that end a run: OK on the clear panel, and OK on the game-over panel
  /// (a free revive while the run has one, else the results). It never watches an advert, so the
  /// run ends as a death once the free revives are used up.
  void PassRunEndPanels();
  /// With the relic chest open, marks the evolution when the leftmost reel offers it, else a
  /// seeded pick, and takes it.
  void PickRelic();
  /// Presses an item slot when what it holds would help now.
  void UseItems();
  /// The way to the nearest container, revealed item or relic box worth walking to; zero when
  /// none is.
  tw::Vector2 TowardLoot() const;
  /// The way out of the enemies within reach, weighted by closeness; zero when none is near.
  tw::Vector2 AwayFromEnemies() const;
  /// The way to the nearest gem within sight; zero when none lies there.
  tw::Vector2 TowardGem() const;
  /// Enemies within a few units, counted by the last AwayFromEnemies.
  mutable int crowd_ = 0;
  tw::Vector2 axes_;
  float legLeft_ = 0;
};
