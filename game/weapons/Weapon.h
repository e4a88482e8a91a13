#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "game/profile/GameKinds.h"
#include "game/weapons/WeaponLevelTable.h"
#include "game/weapons/WeaponRun.h"

namespace tw {
class SpriteRenderer;
}

class Projectile;
class WeaponAudioClip;

/// Base of every weapon the player holds: a component on the weapon's own object, a child of the
/// player's holder. It fires by itself on an activation cycle of game-time scheduled calls,
/// hands out projectiles from two fixed pools (normal and Ult) that it builds once, and grows
/// through level-ups. Its own numbers combine with the run's stat sheet at every hand-out.
///
/// The base runs the cycle for every behaviour: it builds the pools, sets the behaviour's own
/// kind, schedules the first Activate and re-arms it after `cool` while `duration` > 0, all as
/// the behaviour's Cycle says. A behaviour says in Fire what one activation fires (one
/// projectile unless it says otherwise). Level-ups apply the template's level table. The pools
/// can also be built ahead, while the weapon is still switched off (PreparePools, as the
/// character's shelf does when the run loads); setting up then finds them made.
class Weapon : public tw::Component {
 public:
  /// How a behaviour's cycle starts. A weapon without one (pool size 0) builds no pools and
  /// fires nothing by itself.
  struct Cycle {
    /// Normal projectiles in the pool, and as many Ult ones.
    int poolSize = 0;
    /// The kind the behaviour sets itself; Nothing leaves the template's.
    WeaponKind ownKind = WeaponKind::Nothing;
    /// The pools are built and the kind set just before the first frame, rather than when the
    /// weapon object is made.
    bool setUpAtStart = false;
    /// The first activation comes `cool` seconds after the start, rather than kFirstDelay.
    bool firstAfterCool = false;
  };
  /// Seconds from the start to the first activation of most behaviours.
  static constexpr float kFirstDelay = 0.5f;

  Weapon() = default;
  explicit Weapon(const Cycle& cycle) : cycle_(cycle) {}

  int MaxLevel = 7;
  /// The weapon's code ("Whip"); builds its localisation terms and keys.
  std::string weaponName;
  const tw::Sprite* weaponIcon = nullptr;
  const tw::Sprite* weaponIconUpgraded = nullptr;
  tw::TemplateRef normalProjectilePrefab;
  tw::TemplateRef ultProjectilePrefab;
  bool upgraded = false;
  int level = 1;
  /// Knock-back chance factor of this weapon's hits.
  float knuckBack = 0.5f;
  /// Handed out and not yet returned; idle normal and Ult projectiles.
  std::vector<tw::Ref<tw::GameObject>> projectiles;
  std::vector<tw::Ref<tw::GameObject>> normalSpawnPool;
  std::vector<tw::Ref<tw::GameObject>> ultSpawnPool;
  float size = 1;
  /// Base cool-down and the effective one (recomputed at every hand-out).
  float originCool = 3;
  float cool = 3;
  /// Base projectile lifetime; an activation re-arms the cycle only while it is above 0.
  float duration = 2;
  /// Projectile scale factor.
  float area = 1;
  int originProjectileNumber = 1;
  int projectileNumber = 1;
  int penetrateAdjust = 0;
  float projectileSpeed = 1;
  /// Flat damage added to every damage roll of this weapon's projectiles.
  float damageAdjust = 0;
  /// True: projectiles stay children of the weapon and move with the player. False: they are
  /// detached into the world at hand-out.
  bool isProjectileFollowCharacter = true;
  WeaponKind kind = WeaponKind::Nothing;
  std::vector<std::string> upgradeDescription;
  std::string ultDescription;
  /// What each level reached brings (rows for levels 2 up); a level without a row only counts.
  WeaponLevelTable levelTable;
  /// Reads the settings above; a level table with rows beyond MaxLevel is refused.
  void ReadSettings(tw::SettingsReader& r) override;

  /// One activation: Fire, then, while `duration` > 0, the next activation after `cool` seconds
  /// (the value Fire's hand-outs left in it).
  virtual void Activate();
  /// Stops the cycle; what Fire started still finishes.
  virtual void Deactivate();
  /// A projectile's hit or explosion still carries a chain count; chaining weapons answer.
  virtual void ChainAction(Projectile& obj, tw::Vector2 position);
  /// One level taken: applies the level table's row of the level reached; returns the new level.
  virtual int LevelUp();
  /// Evolves in place: projectiles in flight finish on their own, later hand-outs are Ult.
  virtual void Upgrade();
  virtual void AreaUpdate(float delta);
  virtual void DamageUpdate(float delta);
  virtual void ProjectileNumberUpdate(int delta);
  virtual void ActivateCoolTimeUpdate(float delta);
  virtual void ProjectileCoolTimeUpdate();
  virtual void PenetrationUpdate(int delta);
  virtual void ProjectileDurationAdjust(float delta);
  virtual void CriticalUpdate();
  virtual void ProjectileSpeedUpdate(float delta);

  /// Hands out one projectile with lifetime `_duration` (before the run's duration factor):
  /// refreshes `cool` and `projectileNumber` from the stat sheet, takes the front of the pool of
  /// the current form, places it at the weapon, scales it, sets its penetration, chain and speed,
  /// activates it and, unless projectiles follow the character, detaches it into the world.
  /// Null when the pool is empty (the refresh still happens).
  tw::GameObject* ActivateProjectile(float _duration, Weapon* manager);
  /// Takes a projectile back into the pool its own form belongs to (it stays as active as it
  /// is). One not handed out goes into its pool unless it is already there.
  void DeactivateProjectile(tw::GameObject* obj);
  void DeactivateProjectile(Projectile* obj);

  /// The WeaponAudioClip on this object, or null.
  WeaponAudioClip* audioClip() const;

  /// How many normal (and as many Ult) projectiles the behaviour's pools hold.
  virtual int PoolSize() const { return cycle_.poolSize; }
  /// Builds both pools now, whether or not the weapon is active; nothing when they are built or
  /// the behaviour does not say its size.
  void PreparePools() {
    if (PoolSize() > 0) InitializeSpawnPool(PoolSize());
    PrepareRoutines();
  }
  /// Makes the behaviour's firing routines once without starting them, so the frames they run in
  /// are waiting in the routine pool before the first shot (PreparePools calls it).
  virtual void PrepareRoutines() {}
  bool poolsBuilt() const { return poolsBuilt_; }
  /// Stops the weapon for good in this run: its cycle and every scheduled call end, its shots
  /// still out are no longer its own (they finish on their own, booking nothing, as if it were
  /// gone) and its object is switched off.
  void SwitchOff();

 protected:
  /// What one activation fires; by default one projectile of lifetime `duration`, placed at the
  /// weapon.
  virtual void Fire();
  /// Sets up now what the cycle sets up on creation.
  void Awake() override;
  /// Sets up what the cycle sets up at start, and schedules the first activation.
  void Start() override;
  /// Makes `n` normal and `n` Ult projectiles, inactive children of the weapon. Pools never grow
  /// and are built once: a second call does nothing. Each projectile wakes as it is made even
  /// when the weapon is switched off, so that its first hand-out does no first-time work.
  void InitializeSpawnPool(int n);
  void OnDestroy() override;

 private:
  /// Sets the behaviour's own kind and builds its pools.
  void SetUp();
  Cycle cycle_;
  /// Remembers the sprites of a pooled projectile that have no outline of their own.
  void CollectOutlinable(tw::GameObject* projectile);
  /// Gives those sprites a dark outline, or takes it away, as the player's setting is now.
  void ShowOutlines();
  mutable WeaponAudioClip* audio_ = nullptr;
  mutable bool audioLooked_ = false;
  std::vector<tw::Ref<tw::SpriteRenderer>> outlinable_;
  bool outlined_ = false;
  bool poolsBuilt_ = false;
};
