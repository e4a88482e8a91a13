#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "game/player/PlayerData.h"
#include "game/weapons/WeaponData.h"

namespace tw {
class Animator;
class SpriteRenderer;
}  // namespace tw

/// The character the user steers, a child of the run's holder object (GameManager.playerParent).
/// It owns health, experience and the weapons it holds. Moving it moves the holder, so the camera,
/// the map and the weapons (children of the holder) follow.
///
/// A character made where there is no HUD object named "WeaponDisplay" is only on show (the
/// results screen shows one this way): it never starts a run of its own.
class Player : public tw::Component {
 public:
  /// Move speed in units per second.
  float speed = 1;
  /// The weapon the character starts with; may be empty.
  tw::TemplateRef startWeapon;
  float MaxHP = 100;
  /// Current health, 0 to MaxHP.
  float HP = 100;
  /// Child scaled in x by the health fraction; its background is only hidden by the results.
  tw::Ref<tw::GameObject> HPBar;
  tw::Ref<tw::GameObject> HPBarBackground;
  /// Health fraction the bar shows.
  float length = 1;
  /// Experience towards the next level.
  float EXP = 0;
  int level = 1;
  /// Experience needed to leave the current level.
  float MaxEXP = 6;
  /// Weapon objects held, in the order taken.
  std::vector<tw::Ref<tw::GameObject>> weapons;
  /// The pickup collider (the run driver scales the child named "ItemCollider").
  tw::Ref<tw::GameObject> itemCollider;
  /// The HUD object named "WeaponDisplay", parent of the weapon icons.
  tw::Ref<tw::GameObject> weaponDisplayCanvas;
  tw::TemplateRef weaponDisplayPrefab;
  std::vector<tw::Ref<tw::GameObject>> weaponDisplays;
  /// The last non-zero movement step; enemies spawn mostly ahead of it.
  tw::Vector3 lastDirection;
  bool hasItemWeapon = false;
  /// Incoming damage is ignored.
  bool invincible = false;
  /// Local position inside the holder when the run started.
  tw::Vector3 originPosition;
  /// The character's code: the "Code" of its "Characters" row.
  std::string charName;
  /// Localisation term of the character's description.
  std::string charDescription;
  PlayerData::PlayerKind playerKind = PlayerData::PlayerKind::Archaeologist;
  /// The weapon catalogue, found on the object named "WeaponData" on creation.
  tw::Ref<WeaponData> data;
  TW_SETTINGS(speed, startWeapon, MaxHP, HP, HPBar, HPBarBackground, itemCollider, weaponDisplayPrefab, charName,
              charDescription, playerKind)

  /// Reports an achievement of the run by its game-services identifier. Set by the achievement
  /// subsystem; without it nothing is reported.
  using AchievementUnlocker = std::function<void(const std::string& identifier)>;
  static void SetAchievementUnlocker(AchievementUnlocker unlocker);
  /// Called while a run loads, so that the achievements' first unlock of the run finds their
  /// manager and their profile entries ready (set with the unlocker; nothing when unset).
  static void SetAchievementPreparer(std::function<void()> prepare);
  static void PrepareAchievements();

  /// Starts the run's part of the character: its place in the holder, the shelf (when the run
  /// has not made it yet), the starting weapon, level 1 with 6 experience to go.
  void GameStart();
  /// Spare HUD icons the shelf makes: more than the weapons ever held at once.
  static constexpr int kShelvedIcons = 6;
  /// Makes, while the run loads, everything taking or lending a weapon needs, so that doing it
  /// in play builds nothing: one weapon of every kind of the catalogue (the merged Ult kinds
  /// too) but the starting weapon's, which GameStart makes, with both its pools, each woken and then switched off under the holder, where it
  /// neither fires, shows nor collides and is not one of `weapons`; the run's lent weapon (the
  /// poison item's) with its pools; and kShelvedIcons switched-off icons in the weapon display.
  /// Once per character; a second call does nothing.
  void MakeShelf();
  /// The weapon of this kind still waiting on the shelf, or null (taken, or never made).
  tw::GameObject* Shelved(WeaponKind kind) const;
  /// One movement step (already scaled by speed and frame time): drift of the character folds
  /// into the holder, the holder moves by `step`, and the sprite faces the way it goes.
  void MoveTo(tw::Vector3 step);
  /// Takes MaxEXP off EXP (the rest carries over), raises the level and the next MaxEXP, records
  /// the level in the run summary and returns it.
  int LevelUp();
  /// The experience the next level asks for once `newLevel` is reached with `maxExp` asked for
  /// the last one: 11 more up to level 4, 15 more up to level 9, 20 more after.
  static float NextMaxEXP(int newLevel, float maxExp);
  /// How many more level-ups the experience held fills, as LevelUp would take them one after
  /// another (at most kMostLevelUpsWaiting): after a level-up, the ones that follow it at once.
  int LevelUpsWaiting() const;
  static constexpr int kMostLevelUpsWaiting = 99;
  /// Heals (x >= 0) or hurts (x < 0). Hits are scaled by the run's damageGot and reduced by 0.8 per
  /// point of armour, but always cost at least 1; only healing that lands counts in the summary.
  /// Reaching 0 health tells the run driver once (never in debug mode).
  void AddHP(float x);
  /// HP = MaxHP * r; the bar follows at the next AddHP.
  void SetHPRate(float r);
  /// Ignores damage for `second` seconds of game time. A later call does not cancel the end an
  /// earlier one scheduled.
  void SetInvincible(float second);
  void NotInvincible();
  /// Takes a weapon: its copy from the shelf, switched on (its first activation comes as late as
  /// for a weapon just made), or, with none left there, one made under the holder; and an icon,
  /// a spare one or a new one, last in the weapon display. A missing template is skipped.
  void AddWeapon(const tw::TemplateRef& weaponPrefab);
  /// Takes the catalogue's weapon of this kind. A two-weapon Ult kind first gives up the two
  /// weapons it is made of (their evolution achievements are unlocked) and starts at level 1.
  void AddWeapon(WeaponKind kind);
  /// Every held weapon of this kind rises one level (reaching its MaxLevel unlocks its
  /// achievement); its icons show the new level. A kind not held changes nothing.
  void WeaponLevelUp(WeaponKind kind);
  /// The first held weapon of this kind evolves in place into its Ult form, with its damage
  /// record, unlock flag, achievement and icon. A kind not held changes nothing.
  void UpgradeWeapon(WeaponKind kind);
  /// Gives up the first held weapon of this kind and its icon: the weapon stops and is switched
  /// off for the rest of the run, the icon goes back among the spares. A kind not held changes
  /// nothing.
  void RemoveWeapon(WeaponKind kind);
  /// Some held weapon of this kind is at its MaxLevel.
  bool isMax(WeaponKind kind) const;
  /// The level of the first held weapon of this kind; 0 when none is held.
  int CurrentLevelOf(WeaponKind kind) const;
  /// A timed routine lending the player `weapon` for `duration` seconds of game time (no icon,
  /// no damage record). While one is lent, another ends at once without effect.
  tw::Routine AddItemWeapon(tw::Ref<tw::GameObject> weapon, float duration);
  /// The held weapon objects' Weapon components of this kind, in the order taken.
  std::vector<Weapon*> WeaponsOf(WeaponKind kind) const;

  tw::Animator* animator() const { return animator_; }
  tw::SpriteRenderer* sprite() const { return sprite_; }

  /// Reports an achievement of the run by its constant's name ("achievement_hold_4_weapons_at_once").
  void UnlockAchievement(std::string_view constant) const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  /// Reports an achievement by its identifier (DataManager's weapon and evolution codes).
  static void UnlockIdentifier(const std::string& identifier);
  /// An evolved weapon's unlock name, made in room kept for it.
  static std::string& UltNameRoom();
  /// `data`, or the running catalogue when this character was made before it.
  WeaponData* Catalogue() const;
  // Health, movement and levels: Player.cpp. The weapons, the shelf and the icons:
  // PlayerWeapons.cpp.
  /// Redraws the bar from `length` (scale and left-anchored position).
  void DrawHPBar();
  tw::Transform* Holder() const;

  /// Takes the shelf's weapon made from this template off the shelf; null when there is none.
  tw::GameObject* TakeShelved(const tw::Template* weaponPrefab);
  /// A spare icon switched on, last in the display, or a new one; null without a display.
  tw::GameObject* TakeDisplay();

  tw::Animator* animator_ = nullptr;
  tw::SpriteRenderer* sprite_ = nullptr;
  struct ShelvedWeapon {
    const tw::Template* prefab = nullptr;
    WeaponKind kind = WeaponKind::Nothing;
    tw::Ref<tw::GameObject> weapon;
  };
  std::vector<ShelvedWeapon> shelf_;
  std::vector<tw::Ref<tw::GameObject>> spareDisplays_;
  bool shelfMade_ = false;
};
