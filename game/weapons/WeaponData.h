#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "game/profile/GameKinds.h"
#include "game/relics/Relic.h"

class Projectile;
class Weapon;

/// The weapon catalogue of a run, on the scene object named "WeaponData": one weapon template
/// per kind, each kind's code, name and icon, and the evolution rules that turn fully levelled
/// weapons into Ult weapons. It registers itself as the single instance on creation.
///
/// Two kinds of evolution: a weapon at its highest level plus a relic evolves in place into the
/// Ult form of the same kind; two weapons both at their highest level merge into a separate Ult
/// kind (ButterflyBlade, GoldenStar), which exists only in that form.
///
/// Lookups read the templates' data; no weapon object is made for them.
class WeaponData : public tw::Component {
 public:
  using WeaponKind = ::WeaponKind;

  /// One evolution rule. With normal1 and normal2 set it merges those two weapons into `ult`
  /// (and needs the relic too if `relic` is set); with both at Nothing the weapon of kind `ult`
  /// evolves in place once `relic` is owned.
  struct Evolution {
    WeaponKind ult = WeaponKind::Nothing;
    WeaponKind normal1 = WeaponKind::Nothing;
    WeaponKind normal2 = WeaponKind::Nothing;
    RelicKind relic = RelicKind::Nothing;

    Evolution(WeaponKind u, RelicKind r) : ult(u), relic(r) {}
    Evolution(WeaponKind u, WeaponKind n1, WeaponKind n2) : ult(u), normal1(n1), normal2(n2) {}
    Evolution(WeaponKind u, WeaponKind n1, WeaponKind n2, RelicKind r) : ult(u), normal1(n1), normal2(n2), relic(r) {}
    bool operator==(const Evolution&) const = default;
  };

  /// Most weapons the player holds; new weapons are offered only while fewer are held.
  static constexpr int MaxWeaponOwned = 4;
  /// Not read by any step: each weapon's own MaxLevel counts.
  int MaxWeaponLevel = 7;
  /// Entry k is the template of kind k, for k = 0 to 17; several callers index it by kind.
  std::vector<tw::TemplateRef> weaponPrefabs;
  /// The evolution rules, in the order they are tried.
  std::vector<Evolution> evoList;
  TW_SETTINGS(MaxWeaponLevel, weaponPrefabs)

  WeaponData();
  ~WeaponData() override;

  /// The catalogue of the running scene, or null.
  static WeaponData* instance() { return instance_.Get(); }

  void SetUlt(WeaponKind ult, WeaponKind normal1, WeaponKind normal2);
  void SetUlt(WeaponKind ult, RelicKind relic);
  void SetUlt(WeaponKind ult, WeaponKind normal1, WeaponKind normal2, RelicKind relic);
  /// Empties evoList and registers the game's twelve rules in order.
  void RegisterEvolutions();

  /// The weaponName of the first template whose kind is `kind`; "" when none.
  std::string GetCode(WeaponKind kind) const;
  /// The name term: "Weapon_" + code + "_Name", with "Ult" before "_Name" when isUlt is asked,
  /// except for a two-weapon Ult kind, whose only name is its plain one.
  std::string GetNameCode(WeaponKind kind, bool isUlt) const;
  /// The localised text of "Weapon_" + code + ("Ult" if isUlt) + "_Name"; does not test IsUlt.
  std::string GetName(WeaponKind kind, bool isUlt) const;
  /// The kind is made by merging two weapons (ButterflyBlade, GoldenStar).
  bool IsUlt(WeaponKind kind) const;
  /// `normal` is one of the two weapons that merge into `ult`.
  bool UltOf(WeaponKind normal, WeaponKind ult) const;
  /// The first rule whose ult is `kind`, or null.
  const Evolution* GetEvolution(WeaponKind kind) const;
  /// The ultDescription term of template weaponPrefabs[kind]; "" when there is none.
  std::string GetUltDescription(WeaponKind kind) const;
  /// The icon of template weaponPrefabs[kind]: weaponIconUpgraded when `upgraded` is asked,
  /// except for a two-weapon Ult kind, which only has weaponIcon. Null when the template is
  /// missing.
  const tw::Sprite* GetIcon(WeaponKind kind, bool upgraded) const;

  /// Template weaponPrefabs[kind], or null (a missing one is logged once).
  const tw::Template* GetPrefab(WeaponKind kind) const;
  /// The weapon settings a template describes (its Weapon component as the template sets it,
  /// never started), or null when it has none. Kept for the life of this catalogue.
  const Weapon* Describe(const tw::Template* weaponPrefab) const;
  /// The projectile settings of a weapon's normal or Ult projectile template (never made), or
  /// null. Kept for the life of this catalogue.
  const Projectile* DescribeShot(const Weapon& weapon, bool ult) const;
  /// The kind a weapon template is of: its `kind` setting, or, for an entry of weaponPrefabs
  /// that leaves it to its behaviour, the entry's index. Nothing when it is no weapon.
  WeaponKind KindOf(const tw::Template* weaponPrefab) const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  /// The settings of weaponPrefabs[kind], or null.
  const Weapon* DescribeKind(WeaponKind kind) const;

  static inline tw::Ref<WeaponData> instance_;
  mutable std::map<const tw::Template*, std::unique_ptr<Weapon>> described_;
  mutable std::map<const tw::Template*, std::unique_ptr<Projectile>> shots_;
  mutable std::vector<bool> reportedMissing_;
};
