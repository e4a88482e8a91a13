#pragma once
#include <string>

#include "game/profile/DataManager.h"

/// What one level of each permanent upgrade adds to a run. The run's stat sheet adds it and the
/// shop's descriptions show it, so what a player reads is what a run gets.
namespace UpgradeEffects {

/// What one level adds to the upgrade's stat: a fraction added to a factor (0.05 is 5 % more) or
/// an amount (health per second, armour points, rerolls). 0 for a value that is no upgrade.
float PerLevel(DataManager::UpgradeName name);
/// What `level` levels add: PerLevel × level, in float as the stat sheet adds it.
float Bonus(DataManager::UpgradeName name, int level);
/// The same for the stats that count whole things (armour, projectiles, rerolls, skips).
int WholeBonus(DataManager::UpgradeName name, int level);
/// One level's effect as the shop's description fills its "{0}": a factor as a whole percent
/// ("5" for 0.05), an amount as it is ("0.1", "1"), written the chosen language's way; the sign
/// is the text's to say ("2% sooner").
std::string Shown(DataManager::UpgradeName name);
/// What `level` levels add, signed and with its unit, as the shop's "now" line shows it: "+10%"
/// for a factor (the language's percent form, "Number_Percent"), "+0.3" for an amount.
std::string ShownTotal(DataManager::UpgradeName name, int level);

}  // namespace UpgradeEffects
