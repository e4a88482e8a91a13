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

const Step& StepOf(Upgrade name) {
  const auto i = static_cast<size_t>(name);
  return i < kSteps.size() ? kSteps[i] : kSteps[0];
}

}  // namespace

float PerLevel(Upgrade name) { return StepOf(name).perLevel; }

float Bonus(Upgrade name, int level) { return PerLevel(name) * static_cast<float>(level); }

int WholeBonus(Upgrade name, int level) { return static_cast<int>(PerLevel(name)) * level; }

std::string Shown(Upgrade name) {
  const Step& s = StepOf(name);
  const double value = std::fabs(static_cast<double>(s.perLevel)) * (s.unit == Unit::Factor ? 100.0 : 1.0);
  // As few decimals as the value needs: 5, 0.1, 0.25.
  int places = 0;
  while (places < 3 && std::fabs(value * std::pow(10.0, places) - std::round(value * std::pow(10.0, places))) > 1e-4) {
    ++places;
  }
  if (places == 0) return tw::Localization::Number(std::llround(value));
  return tw::Localization::Decimal(value, places);
}

}  // namespace UpgradeEffects
