#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/schedule/Routine.h"
#include "game/weapons/Weapon.h"

/// A plain firing pattern for weapon kinds whose own behaviour is not written yet, so that a
/// weapon taken still fights in a way that fits its projectiles. It starts `startDelay` seconds
/// after the weapon starts and then fires every `cool` seconds (while `duration` > 0): one volley
/// of `projectileNumber` projectiles, `interval` seconds apart (0: all at once). Its level table
/// is template data (`levels`); the kind comes from the template.
///
/// Each projectile is placed and aimed by `pattern`:
///  "Facing"  along the player's last direction, fanned `spread` degrees apart;
///  "Ring"    evenly around the player, starting at `angle` degrees and turning `turn` degrees
///            after each volley;
///  "Scatter" in a random direction, or, for projectiles that do not fly, at a random point
///            within `range` of the player on each axis;
///  "Nearest" at the nearest enemy (a bomb hops there; without an enemy it stays put).
/// Flying projectiles (DirectionalProjectile) are aimed; bombs (PositionProjectile) are sent to
/// the point `range` along the direction; others are put `range` along it and sound their
/// projectile clip. Bouncing spears choose their own way.
class StandInWeapon : public Weapon {
 public:
  /// What reaching one level brings, as calls of the stat-update operations.
  struct LevelRow {
    float damage = 0;
    float area = 0;
    /// Seconds added to the base cool-down (negative: faster).
    float cool = 0;
    int number = 0;
    int pierce = 0;
    float duration = 0;
    float speed = 0;
  };
  std::string pattern = "Facing";
  float spread = 15;
  float angle = 0;
  float turn = 0;
  float range = 0;
  float interval = 0;
  float startDelay = 0.5f;
  int poolSize = 20;
  /// Projectiles per shot, evenly around the shot's direction (2: a pair back to back).
  int copies = 1;
  /// The sprite turns to the flight direction (blades and arrows; not stars or notes).
  bool turnSprite = true;
  /// The activation sound walks up the cool-time clips as notes instead of picking one.
  bool playNotes = false;
  /// levels[i] is applied on reaching level i + 2; levels past the list only count.
  std::vector<LevelRow> levels;
  TW_SETTINGS_WITH_BASE(Weapon, pattern, spread, angle, turn, range, interval, startDelay, poolSize, copies, turnSprite,
                        playNotes, levels)

  void Activate() override;
  void Deactivate() override;
  int LevelUp() override;

 protected:
  void Start() override;

 private:
  tw::Routine Volley();
  void FireOne(int i, int n);
  void Place(tw::GameObject& o, float a, bool hasPoint, tw::Vector2 point);
  tw::Vector2 Facing() const;
};

void from_json(const nlohmann::json& j, StandInWeapon::LevelRow& row);
