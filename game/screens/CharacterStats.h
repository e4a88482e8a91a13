#pragma once
#include <string>
#include <vector>

#include "game/profile/CSVObject.h"

/// What a hero's row of the "Characters" table changes in a run, worded for the hero screen:
/// one line per column that is not zero, in the order the run applies them ("Damage +15%",
/// "Armour +3", "Cooldown -8%"). A factor's column reads as a percent of the factor, an amount's
/// (health a second, armour, move speed, projectiles) as the amount.
namespace CharacterStats {

std::vector<std::string> Lines(const CSVRow& row);

}  // namespace CharacterStats
