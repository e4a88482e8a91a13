/*
 * Reads the upgrade catalogue from JSON and works out prices from each item's base price and the
 * level stored in the profile. Prices are computed on demand, so they follow the profile at once;
 * a negative stored level counts as 0 for them.
 */
#include "game/frontend/UpgradeData.h"

#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "game/profile/DataManager.h"

namespace {

// Prices grow as powers of two; a level from outside (a cloud load) could push them past an int.
int Doubled(int money, int times) {
  int64_t v = money;
  // The loop stops once v reaches the int limit, so one more doubling of a smaller value still
  // fits 64 bits. With money 200 and times 3 it gives 1600.
  for (int i = 0; i < times && v < std::numeric_limits<int>::max(); ++i) v *= 2;
  return v > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(v);
}

}  // namespace

void from_json(const nlohmann::json& j, UpgradeData::UpgradeItem& item) {
  if (!j.is_object()) throw std::invalid_argument("an upgrade item is an object");
  if (j.contains("name")) j.at("name").get_to(item.name);
  if (j.contains("icon")) tw::from_json(j.at("icon"), item.icon);
  if (j.contains("max")) j.at("max").get_to(item.max);
  if (j.contains("money")) j.at("money").get_to(item.money);
}

int UpgradeData::GetPrice(int index) const {
  if (index < 0 || index >= static_cast<int>(items.size())) return 0;
  const int level = std::max(0, DataManager::Instance().GetUpgrade(index));
  return Doubled(items[static_cast<size_t>(index)].money, level);
}

int UpgradeData::GetSellPrice(int index) const {
  if (index < 0 || index >= static_cast<int>(items.size())) return 0;
  const int level = std::max(0, DataManager::Instance().GetUpgrade(index));
  // Sums the doubling series: 200 at level 3 gives 1600 - 200 = 1400, which is 200 + 400 + 800.
  return Doubled(items[static_cast<size_t>(index)].money, level) - items[static_cast<size_t>(index)].money;
}

bool UpgradeData::GetMaxed(int index) const {
  if (index < 0 || index >= static_cast<int>(items.size())) return false;
  return DataManager::Instance().GetUpgrade(index) == items[static_cast<size_t>(index)].max;
}
