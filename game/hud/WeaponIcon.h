#pragma once
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Image.h"
#include "game/profile/GameKinds.h"

class Weapon;
class WeaponData;

/// One HUD icon per weapon the character holds: the weapon's picture over a row of level gauges,
/// filled up to the weapon's level. The character makes it when it takes the weapon and tells it
/// of level-ups and the evolution; the icon only draws.
class WeaponIcon : public tw::Component {
 public:
  /// Gauges on every icon: the highest level any weapon has.
  static constexpr int kGauges = 7;

  /// The weapon catalogue, the scene object named "WeaponData" (found on creation).
  tw::Ref<WeaponData> weaponData;
  /// The image showing the weapon's picture.
  tw::Ref<tw::Image> weaponThumb;
  /// Exactly kGauges gauge objects, left to right; each has an image and a first child that is
  /// shown while its level is not reached.
  std::vector<tw::Ref<tw::GameObject>> levelGauges;
  const tw::Sprite* fullImage = nullptr;
  const tw::Sprite* emptyImage = nullptr;
  TW_SETTINGS(weaponThumb, levelGauges, fullImage, emptyImage)

  /// The weapon shown (the character finds an icon by it), the level shown and the gauges shown.
  WeaponKind kind = WeaponKind::Nothing;
  int level = 0;
  int maxLevel = 0;

  /// A newly taken weapon: its template's picture and MaxLevel gauges, filled up to `level`.
  void SetWeaponAndLevel(WeaponKind kind, int level);
  /// Fills the gauges below `level`; the others show empty.
  void SetLevel(int level);
  /// Shows the first `max` gauges and hides the rest.
  void SetMaxLevel(int max);
  /// The weapon evolved: its evolved picture and a single filled gauge.
  void Upgrade();

 protected:
  void Awake() override;

 private:
  /// The catalogue's template settings of the shown kind, or null (logged).
  const Weapon* Template() const;
};
