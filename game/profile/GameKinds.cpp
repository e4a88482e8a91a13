/*
 * Converts weapon kinds to and from JSON through one name table indexed by enum value. Reading
 * takes a name or an integer, but writing gives a name, so 2 comes back out as "Dagger".
 */
#include "game/profile/GameKinds.h"

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace {
// Order must follow the enum values; the assertion below checks only the count, so two swapped
// names would still compile.
constexpr const char* kKindNames[] = {"Whip",        "CircleLightning", "Dagger",        "Sickle",
                                      "Scythe",      "ButterflyBlade",  "MusicNote",     "Bomb",
                                      "WoodenCross", "XCross",          "GoldenStar",    "Lightning",
                                      "Tornado",     "Eyes",            "FireBoomerang", "ReflectingSpear",
                                      "ShotGun",     "FairyExplosion",  "Last"};
constexpr int kKindCount = static_cast<int>(sizeof kKindNames / sizeof kKindNames[0]);
static_assert(kKindCount == static_cast<int>(WeaponKind::Last) + 1, "one name per weapon kind, Last included");
}  // namespace

void from_json(const nlohmann::json& j, WeaponKind& kind) {
  if (j.is_number_integer()) {
    const int v = j.get<int>();
    // -1 (Nothing) and 18 (Last) pass; 19 throws with `kind` unchanged.
    if (v < -1 || v >= kKindCount) throw std::invalid_argument("no weapon kind " + std::to_string(v));
    kind = static_cast<WeaponKind>(v);
    return;
  }
  const std::string name = j.get<std::string>();
  if (name == "Nothing") {
    kind = WeaponKind::Nothing;
    return;
  }
  for (int i = 0; i < kKindCount; ++i) {
    if (name == kKindNames[i]) {
      kind = static_cast<WeaponKind>(i);
      return;
    }
  }
  throw std::invalid_argument("no weapon kind \"" + name + "\"");
}

void to_json(nlohmann::json& j, WeaponKind kind) {
  const int v = static_cast<int>(kind);
  // Nothing is -1 and has no table slot, so the range test must come before the lookup.
  j = v >= 0 && v < kKindCount ? nlohmann::json(kKindNames[v]) : nlohmann::json("Nothing");
}
