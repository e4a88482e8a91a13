#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class Weapon;

/// What reaching one level brings a weapon: changes of its own numbers, each made through the
/// weapon's stat-update operation of the same name (damage: DamageUpdate, area: AreaUpdate,
/// cool: ActivateCoolTimeUpdate, number: ProjectileNumberUpdate, pierce: PenetrationUpdate,
/// duration: ProjectileDurationAdjust, speed: ProjectileSpeedUpdate). A stat left out changes
/// nothing.
struct WeaponLevelRow {
  int level = 0;
  float damage = 0;
  float area = 0;
  /// Seconds added to the base cool-down; a shorter cool-down is negative.
  float cool = 0;
  int number = 0;
  int pierce = 0;
  /// Seconds added to the base projectile lifetime.
  float duration = 0;
  float speed = 0;
};

/// A weapon's level table, the `levelTable` setting of its template: for each level reached
/// (2 and up) the row it applies. A level without a row only raises the count.
///
///   "levelTable": { "2": { "damage": 5, "cool": -0.1 }, "3": { "damage": 10 } }
///
/// The table is read whole or not at all: a level that is no whole number from 2 up, a level
/// given twice, a row that is not an object, a stat not in the list above, a value that is no
/// finite number (or, for number and pierce, no whole number) each refuse the table with a
/// message saying which level and stat are wrong.
class WeaponLevelTable {
 public:
  /// The row of `level`, or null.
  const WeaponLevelRow* Row(int level) const;
  /// Applies the row of `level` to `w` through its stat-update operations; nothing without one.
  void Apply(Weapon& w, int level) const;
  /// The highest level with a row; 0 for an empty table.
  int TopLevel() const { return rows_.empty() ? 0 : rows_.back().level; }
  bool empty() const { return rows_.empty(); }
  /// The rows in level order.
  const std::vector<WeaponLevelRow>& rows() const { return rows_; }

  /// Reads a table from its JSON form; throws std::invalid_argument naming the fault.
  friend void from_json(const nlohmann::json& j, WeaponLevelTable& table);

 private:
  std::vector<WeaponLevelRow> rows_;
};
