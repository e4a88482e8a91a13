#pragma once
#include <nlohmann/json_fwd.hpp>

/// Which playable character a run uses. The character templates and the character selection own
/// the meaning; the profile keeps the chosen one between scenes. `PlayerData` re-exports it as
/// `PlayerData::PlayerKind`.
enum class PlayerKind {
  Archaeologist = 0,
  AssassinBomber = 1,
  Bard = 2,
  Cyclops = 3,
  Dancer = 4,
  DwarfSmith = 5,
  Farmer = 6,
  Genie = 7,
  OldLady = 8,
  Paladin = 9,
  Priestess = 10,
  Rogue = 11,
  Last = 12,
};

/// Every weapon form of the game. The damage records and the evolution achievements are indexed
/// by it; `WeaponData` re-exports it as `WeaponData::WeaponKind`. `Last` doubles as the kind of
/// the poison item's temporary weapon, which has no damage record.
enum class WeaponKind {
  Nothing = -1,
  Whip = 0,
  CircleLightning = 1,
  Dagger = 2,
  Sickle = 3,
  Scythe = 4,
  ButterflyBlade = 5,
  MusicNote = 6,
  Bomb = 7,
  WoodenCross = 8,
  XCross = 9,
  GoldenStar = 10,
  Lightning = 11,
  Tornado = 12,
  Eyes = 13,
  FireBoomerang = 14,
  ReflectingSpear = 15,
  ShotGun = 16,
  FairyExplosion = 17,
  Last = 18,
};

/// Weapon kinds in templates are written by name ("Whip"); a plain number is read too. Declared
/// beside the kind so that every reader of a template with a kind in it converts it the same way
/// (a reader that could not see these would fall back to the library's plain-number converter).
void from_json(const nlohmann::json& j, WeaponKind& kind);
void to_json(nlohmann::json& j, WeaponKind kind);
