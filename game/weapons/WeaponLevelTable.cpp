/*
 * Turns a JSON object of per-level stat gains into a sorted list of rows, and applies the row of a
 * given level to a weapon. from_json checks each level key and stat value through the helpers
 * below, which throw std::invalid_argument by way of Refuse at the first fault. Apply looks its
 * level up with Row and passes the gains to the weapon's own update operations. The stat names
 * accepted in JSON come from kStats, but Apply spells out its calls, so a new stat needs an entry
 * in both.
 */
#include "game/weapons/WeaponLevelTable.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/scene/Settings.h"
#include "game/weapons/Weapon.h"

namespace {

/// Every fault refuses the whole table; the message says so.
[[noreturn]] void Refuse(const std::string& fault) {
  throw std::invalid_argument(fault + "; the table is refused and levels only count");
}

/// The stats a row may give, each read into its member of the row.
struct Stat {
  const char* name;
  float WeaponLevelRow::*amount;
  // Exactly one of amount and count is set per entry; from_json takes a non-null count to mean a
  // whole-number stat.
  int WeaponLevelRow::*count;
};
constexpr Stat kStats[] = {{"damage", &WeaponLevelRow::damage, nullptr}, {"area", &WeaponLevelRow::area, nullptr},
                           {"cool", &WeaponLevelRow::cool, nullptr},     {"number", nullptr, &WeaponLevelRow::number},
                           {"pierce", nullptr, &WeaponLevelRow::pierce}, {"duration", &WeaponLevelRow::duration, nullptr},
                           {"speed", &WeaponLevelRow::speed, nullptr}};

std::string StatList() {
  std::string list;
  for (const Stat& s : kStats) list += (list.empty() ? "" : ", ") + std::string(s.name);
  return list;
}

/// A level key: a whole number from 2 up, written plainly ("3").
int LevelOf(const std::string& key) {
  int level = 0;
  // Four digits at most keeps std::stoi well within int range. A sign, a space or a decimal point
  // also fails the digit test.
  bool digits = !key.empty() && key.size() <= 4;
  for (const char c : key) {
    if (c < '0' || c > '9') digits = false;
  }
  if (digits) level = std::stoi(key);
  if (!digits || level < 2) {
    Refuse("level \"" + key + "\" is not a whole number from 2 up");
  }
  return level;
}

float Amount(const nlohmann::json& v, const std::string& at) {
  if (!v.is_number()) Refuse(at + " must be a number, not " + std::string(v.type_name()));
  try {
    return tw::CheckedFloat(v);
  } catch (const std::exception& e) {
    Refuse(at + ": " + e.what());
  }
}

int WholeAmount(const nlohmann::json& v, const std::string& at) {
  const float f = Amount(v, at);
  // 2.0 passes as 2 and -1 is allowed, while 2.5 is refused.
  if (f != std::floor(f)) Refuse(at + " must be a whole number, not " + v.dump());
  return static_cast<int>(f);
}

}  // namespace

void from_json(const nlohmann::json& j, WeaponLevelTable& table) {
  if (!j.is_object()) {
    Refuse(std::string("expected an object of rows by level, not ") + j.type_name());
  }
  // Rows gather in a local list and reach the table only at the end, so a throw leaves the table
  // as it was.
  std::vector<WeaponLevelRow> rows;
  rows.reserve(j.size());
  for (auto it = j.begin(); it != j.end(); ++it) {
    WeaponLevelRow row;
    row.level = LevelOf(it.key());
    const std::string at = "level " + std::to_string(row.level);
    // Compares numbers, not key text: "3" and "03" are different JSON keys but both mean level 3.
    if (std::any_of(rows.begin(), rows.end(), [&row](const WeaponLevelRow& r) { return r.level == row.level; })) {
      Refuse(at + " is given twice");
    }
    const nlohmann::json& gains = it.value();
    if (!gains.is_object()) {
      Refuse(at + ": expected an object of stats, not " + std::string(gains.type_name()));
    }
    for (auto g = gains.begin(); g != gains.end(); ++g) {
      const std::string& name = g.key();
      const auto stat = std::find_if(std::begin(kStats), std::end(kStats), [&name](const Stat& s) { return name == s.name; });
      if (stat == std::end(kStats)) Refuse(at + ": no stat \"" + name + "\" (a row takes " + StatList() + ")");
      const std::string here = at + ": " + name;
      if (stat->count != nullptr) {
        row.*(stat->count) = WholeAmount(g.value(), here);
      } else {
        row.*(stat->amount) = Amount(g.value(), here);
      }
    }
    rows.push_back(row);
  }
  // JSON keys come in text order, with "10" before "2", while TopLevel takes the last row as the
  // highest.
  std::sort(rows.begin(), rows.end(), [](const WeaponLevelRow& a, const WeaponLevelRow& b) { return a.level < b.level; });
  table.rows_ = std::move(rows);
}

const WeaponLevelRow* WeaponLevelTable::Row(int level) const {
  for (const WeaponLevelRow& r : rows_) {
    // The pointer leads into rows_, so it must not be kept once the table is reassigned or
    // destroyed.
    if (r.level == level) return &r;
  }
  return nullptr;
}

void WeaponLevelTable::Apply(Weapon& w, int level) const {
  const WeaponLevelRow* r = Row(level);
  if (r == nullptr) return;
  // Zero stands for a stat left out, so a stat written as 0 makes no update call either.
  if (r->damage != 0) w.DamageUpdate(r->damage);
  if (r->area != 0) w.AreaUpdate(r->area);
  if (r->cool != 0) w.ActivateCoolTimeUpdate(r->cool);
  if (r->number != 0) w.ProjectileNumberUpdate(r->number);
  if (r->pierce != 0) w.PenetrationUpdate(r->pierce);
  if (r->duration != 0) w.ProjectileDurationAdjust(r->duration);
  if (r->speed != 0) w.ProjectileSpeedUpdate(r->speed);
}
