/*
 * Looks each upgrade up in one table of per-level steps, from which both the numeric bonuses and
 * the shop's texts are worked out. The table is indexed by the upgrade's value, and compile-time
 * checks hold its size and order to that. An entry's unit affects only the texts.
 */
#include "game/profile/UpgradeEffects.h"

#include <array>
#include <cmath>

#include "engine/core/Localization.h"

namespace UpgradeEffects {

namespace {

using Upgrade = DataManager::UpgradeName;

enum class Unit { Factor, Amount };

struct Step {
  Upgrade name;
  float perLevel;
  Unit unit;
};

// By UpgradeName value; entry 0 is no upgrade.
constexpr auto kSteps = std::to_array<Step>({
    {Upgrade{0}, 0.0f, Unit::Amount},
    {Upgrade::Deal, 0.05f, Unit::Factor},
    {Upgrade::Armor, 1.0f, Unit::Amount},
    {Upgrade::MaxHP, 0.1f, Unit::Factor},
    {Upgrade::Regeneration, 0.1f, Unit::Amount},
    {Upgrade::CoolDown, -0.02f, Unit::Factor},
    {Upgrade::ProjectileArea, 0.05f, Unit::Factor},
    {Upgrade::ProjectileSpeed, 0.1f, Unit::Factor},
    {Upgrade::ProjectileDuration, 0.1f, Unit::Factor},
    {Upgrade::ProjectileAmount, 1.0f, Unit::Amount},
    {Upgrade::Speed, 0.1f, Unit::Amount},
    {Upgrade::ItemArea, 0.3f, Unit::Factor},
    {Upgrade::EXP, 0.02f, Unit::Factor},
    {Upgrade::Money, 0.05f, Unit::Factor},
    {Upgrade::Reroll, 1.0f, Unit::Amount},
    {Upgrade::Skip, 1.0f, Unit::Amount},
    {Upgrade::Luck, 0.1f, Unit::Factor},
});
static_assert(kSteps.size() == DataManager::kUpgradeSlots, "one step per upgrade");

constexpr bool InOrder() {
  for (size_t i = 0; i < kSteps.size(); ++i) {
    if (static_cast<size_t>(kSteps[i].name) != i) return false;
  }
  return true;
}
static_assert(InOrder(), "the steps are listed by UpgradeName value");

// A value outside the table, a negative one included since it wraps to a huge index, gets entry 0
// and so adds nothing.
const Step& StepOf(Upgrade name) {
  const auto i = static_cast<size_t>(name);
  return i < kSteps.size() ? kSteps[i] : kSteps[0];
}

}  // namespace

float PerLevel(Upgrade name) { return StepOf(name).perLevel; }

float Bonus(Upgrade name, int level) { return PerLevel(name) * static_cast<float>(level); }

// The step is cut to a whole number before multiplying, so a step of 0.1 would give 0 even at
// level 10; use this only for whole steps.
int WholeBonus(Upgrade name, int level) { return static_cast<int>(PerLevel(name)) * level; }

namespace {

double InShownUnits(const Step& s, int levels) {
  return static_cast<double>(s.perLevel) * levels * (s.unit == Unit::Factor ? 100.0 : 1.0);
}

}  // namespace

std::string Shown(Upgrade name) { return tw::Localization::Short(std::fabs(InShownUnits(StepOf(name), 1))); }

// The sign is written here and the number without it: three CoolDown levels make -0.02 × 3 × 100,
// so "-" and 6. Level 0 gets a "+".
std::string ShownTotal(Upgrade name, int level) {
  const Step& s = StepOf(name);
  const double value = InShownUnits(s, level);
  const std::string number = (value < 0 ? "-" : "+") + tw::Localization::Short(std::fabs(value));
  return s.unit == Unit::Factor ? tw::Localization::Format("Number_Percent", {number}) : number;
}

}  // namespace UpgradeEffects
