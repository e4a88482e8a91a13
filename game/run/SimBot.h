#pragma once
#include <array>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"
#include "game/profile/GameKinds.h"

/// A scripted player for headless runs. With `wander` it steers through the controller axes, one
/// leg at a time: a random heading held for a second or a few, now and then at half deflection
/// or standing still. With `kite` as well, enemies close by push its heading away from them, as a
/// player keeps out of a crowd while the weapons work, and with no enemy near it walks to the
/// nearest gem lying in sight. Every draw goes through the engine's
/// generator, so a seed replays the same walk. `kite` also plays the loot: it walks to containers
/// and what they reveal, and to relic boxes, uses a magnet when many gems lie about, meat when
/// hurt and a bomb or poison when crowded, and at a relic chest takes the evolution when one is
/// offered, else a relic, and at a level-up follows a plan toward evolutions (see ChoiceScore).
/// With `novice` it plays as a newcomer would: it looks up from the screen only every so often
/// (its heading, its flight from enemies and its use of items change only then, and a hit makes
/// it look up within a moment), walks to a gem
/// only when one lies close, ignores containers and relic boxes it is not standing by, and takes
/// level-up cards and relics at random. With `newcomer` it plays as someone on a first evening:
/// it looks up later still, flees only a crowd of four or more, picks up only what it walks over,
/// now and then heads for the nearest enemy as if it were something to collect, presses its item
/// slots at odd moments, and takes cards and relics at random. With `still` (wander off) it stands
/// where it starts and only answers the panels. With `invincible` the run's player ignores damage,
/// so a whole run's load can be measured. Whatever it steers with, it takes a level-up choice as
/// soon as the panel offers them, and presses OK on the clear and game-over panels.
class GameManager;
class Player;

class SimBot : public tw::Component {
 public:
  bool wander = true;
  bool kite = false;
  bool novice = false;
  bool newcomer = false;
  bool invincible = false;
  TW_SETTINGS(wander, kite, novice, newcomer, invincible)

  /// The players `sim --bot` and `balance --bots` know, in the order the help lists them.
  static constexpr std::array<std::string_view, 6> kBots = {"kite", "novice", "newcomer", "still", "wander", "none"};
  /// True when `name` is one of kBots.
  static bool IsBot(std::string_view name);
  /// Sets the flags of the player `name` plays (one of kBots other than "none").
  void PlayAs(std::string_view name);

  /// How `kite` values a level-up choice: a level for a held weapon that evolves (most when its
  /// relic is owned already, or when it is one half of a pair whose other half is held), then
  /// levels of other held weapons, then a new weapon (more when it pairs with one held, and by
  /// `taste`, the run's liking for that weapon), gold last.
  static float ChoiceScore(const GameManager& gm, const Player& p, WeaponKind kind, int level, bool money,
                           float taste = 0);
  /// Most a run's liking adds to a new weapon: enough that a weapon with no evolution is taken
  /// over one with an evolution now and then, as players try what they have not yet tried.
  static constexpr float kMostTaste = 2.5f;

  /// The deflection it holds now.
  tw::Vector2 axes() const { return axes_; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  /// One frame of the bot's play.
  void Think();
  /// A replay: the bot's recorded actions of this step.
  void PlayTape();
  /// Ends a choice panel's delay, noted for the replay.
  void FinishDelay(tw::Component& panel);
  /// Uses item slot 1 or 2, noted for the replay.
  void PressItem(int slot);
  /// The bot's own draws (see Awake).
  float Draw();
  float DrawRange(float min, float max);
  int DrawRange(int min, int max);
  tw::Random::State stream_{};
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
  tw::Vector2 TowardLoot(float boxSight, float containerSight) const;
  /// The way out of the enemies within reach, weighted by closeness; zero when none is near.
  tw::Vector2 AwayFromEnemies() const;
  /// The way to the nearest gem within `sight`; zero when none lies there.
  tw::Vector2 TowardGem(float sight) const;
  /// One look of the novice: a new heading from what lies about now.
  tw::Vector2 NoviceLook();
  /// One look of the newcomer.
  tw::Vector2 NewcomerLook();
  /// The way to the nearest live enemy; zero when there is none.
  tw::Vector2 TowardNearestEnemy() const;
  /// Enemies within a few units, counted by the last AwayFromEnemies.
  mutable int crowd_ = 0;
  /// kite: how much this run likes each weapon kind as a new weapon, drawn at its first level-up.
  std::array<float, static_cast<size_t>(WeaponKind::Last)> taste_{};
  bool tasted_ = false;
  /// novice: seconds until it looks again, and the heading it chose when it last looked.
  float lookLeft_ = 0;
  /// novice: its health at the last frame, and how soon it looks again after a hit.
  float lastHP_ = 0;
  static constexpr float kHurtLook = 0.25f;
  tw::Vector2 held_;
  tw::Vector2 axes_;
  float legLeft_ = 0;
};
