#include "game/screens/CharacterStats.h"

#include <array>
#include <cmath>

#include "engine/core/Localization.h"

namespace CharacterStats {

namespace {

struct Column {
  const char* name;
  /// The run adds the cell to a factor (shown as a percent) rather than to an amount.
  bool factor;
  /// The run subtracts the cell ("CoolDown": a positive cell shortens cool-downs).
  bool subtracted;
};

// The character columns in the order the run's stat sheet applies them.
constexpr std::array<Column, 13> kColumns = {{{"Heal", false, false},
                                              {"Armor", false, false},
                                              {"MoveSpeed", false, false},
                                              {"Attack", true, false},
                                              {"Area", true, false},
                                              {"ProjectileSpeed", true, false},
                                              {"Duration", true, false},
                                              {"ProjectileNumber", false, false},
                                              {"CoolDown", true, true},
                                              {"Luck", true, false},
                                              {"EXP", true, false},
                                              {"Gold", true, false},
                                              {"GoldArea", true, false}}};

}  // namespace

std::vector<std::string> Lines(const CSVRow& row) {
  std::vector<std::string> out;
  for (const Column& c : kColumns) {
    const float cell = CSVObject::Float(row, c.name).value_or(0.0f);
    if (!std::isfinite(cell)) continue;
    const double change = (c.subtracted ? -1.0 : 1.0) * cell * (c.factor ? 100.0 : 1.0);
    // What shows as 0 is no change worth a line.
    if (std::fabs(change) < 0.005) continue;
    std::string number = (change < 0 ? "-" : "+") + tw::Localization::Short(std::fabs(change), 2);
    if (c.factor) number = tw::Localization::Format("Number_Percent", {number});
    out.push_back(tw::Localization::Format(std::string("Stat_") + c.name, {number}));
  }
  return out;
}

}  // namespace CharacterStats
