#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"
#include "game/profile/GameKinds.h"

/// Which run-long bonus a relic gives. `Nothing` marks the relic chest's evolution placeholder.
/// `Relic` re-exports it as `Relic::RelicKind`.
enum class RelicKind {
  Nothing = -1,
  ProjectileSize = 0,
  ProjectileSpeed = 1,
  ProjectileNumber = 2,
  Speed = 3,
  Damage = 4,
  CoolAdjust = 5,
  Critical = 6,
  Penetrate = 7,
  Exp = 8,
  Armor = 9,
  Heal = 10,
  Vampiric = 11,
  Duration = 12,
};

/// Relic kinds in templates are written by name ("Vampiric"); a plain number is read too.
void from_json(const nlohmann::json& j, RelicKind& kind);
void to_json(nlohmann::json& j, RelicKind kind);
/// "Vampiric"; "Nothing" for Nothing and anything out of range.
const char* RelicKindName(RelicKind kind);

/// A relic: on a relic template, and on each relic the run owns (GameManager.relicsOwned, one
/// object per take). The first owned object of a kind counts the takes in `level`.
class Relic : public tw::Component {
 public:
  using RelicKind = ::RelicKind;

  /// What one ProjectileSize and one ProjectileSpeed relic add to the run's factors.
  static constexpr float projectilsSizeConstant = 0.15f;
  static constexpr float projectilsSpeedConstant = 0.1f;
  /// Kinds a relic can be (the placeholder's Nothing aside).
  static constexpr int kKindCount = 13;
  /// The stable name of every relic template: "Relic_" + the kind's name ("Relic_Vampiric").
  static std::string TemplateName(RelicKind kind);
  /// The atlas name of a kind's picture ("Icon/Relic/Vampiric").
  static std::string IconName(RelicKind kind);

  const tw::Sprite* icon = nullptr;
  /// Localisation term of the name ("Relic_Hat_Name"); also the unlock and achievement key.
  std::string relicName;
  std::string relicDescription;
  std::string relicCollectionDescription;
  RelicKind kind = RelicKind::Nothing;
  int level = 1;
  /// How many times the kind can be taken.
  int maxLevel = 1;
  bool isNotRelic = false;
  /// On the evolution placeholder: the weapon kind to evolve into.
  WeaponKind weaponKind = WeaponKind::Nothing;
  TW_SETTINGS(icon, relicName, relicDescription, relicCollectionDescription, kind, level, maxLevel, isNotRelic,
              weaponKind)

  /// The relic's name and its one-line effect in the language of the moment, appended to `out`
  /// in its own room. The chest's evolution placeholder is named by its evolved weapon
  /// (`relicDescription`, as the chest fills it) and tells what that weapon does
  /// (`relicCollectionDescription`, the placeholder having no collection entry).
  void AppendName(std::string& out) const;
  void AppendEffect(std::string& out) const;
};
