#pragma once
#include "engine/schedule/Routine.h"
#include "game/weapons/Weapon.h"

/// A stream of music notes that fills each cool-down: with the next note of the scale,
/// `projectileNumber` notes leave one after another, `cool` / `projectileNumber` - 0.01 s apart,
/// all along `angle`. After each stream the direction turns on by 45 degrees (30 once evolved),
/// so the notes sweep slowly round the player. The first stream starts 0.5 s after the weapon.
class MusicNoteWeapon : public Weapon {
 public:
  static constexpr int kPoolSize = 30;
  MusicNoteWeapon() : Weapon(Cycle{.poolSize = kPoolSize, .ownKind = WeaponKind::MusicNote}) {}
  void PrepareRoutines() override { tw::Routine unstarted = Stream(); }

  /// Direction of the current stream, degrees; kept for the weapon's whole life.
  float angle = 0;
  TW_SETTINGS_WITH_BASE(Weapon, angle)

 protected:
  /// Starts a stream; a stream under way when the cycle stops still finishes.
  void Fire() override { StartCoroutine(Stream()); }

 private:
  tw::Routine Stream();
};
