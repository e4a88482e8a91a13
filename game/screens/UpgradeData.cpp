/*
 * Checks the upgrade catalogue when it wakes, then answers what the next level costs, what the
 * owned levels refund and whether an upgrade is maxed. Levels and gold are read from DataManager
 * on each call, so an answer holds only until the next purchase or refund. An index without an
 * item gets the refusing answer: the highest price, no refund, and maxed.
 */
#include "game/screens/UpgradeData.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "game/profile/DataManager.h"

namespace {

constexpr int64_t kMaxPrice = std::numeric_limits<int64_t>::max();

}  // namespace

void from_json(const nlohmann::json& j, UpgradeData::UpgradeItem& item) {
  item.name = j.value("name", std::string());
  if (auto it = j.find("icon"); it != j.end()) tw::from_json(*it, item.icon);
  item.max = j.value("max", 0);
  item.money = j.value("money", 0);
}

void UpgradeData::Awake() {
  // Catalogue mistakes are the template's: report them once and keep the shop usable.
  for (size_t i = 1; i < items.size(); ++i) {
    UpgradeItem& item = items[i];
    // Drops the first eight characters, the length of "Upgrade_", and needs a name at least that
    // long, since substr throws past the end. A mismatch is only logged; the item keeps its own
    // name.
    const std::string expected = DataManager::GetUpgradeName(static_cast<int>(i)).substr(8);
    if (item.name != expected) {
      tw::LogError("UpgradeData: item " + std::to_string(i) + " is \"" + item.name + "\", expected \"" + expected +
                   "\"");
    }
    if (item.max < 0 || item.max > kMaxLevels) {
      tw::LogError("UpgradeData: " + item.name + " max " + std::to_string(item.max) + " is outside 0 to 6");
      item.max = std::clamp(item.max, 0, kMaxLevels);
    }
    if (item.money < 0) {
      tw::LogError("UpgradeData: " + item.name + " has a negative price");
      item.money = 0;
    }
  }
  // A wrong count is only logged: Item returns null for indexes past a short list and ignores
  // entries past the last upgrade.
  if (items.size() != kLastUpgrade + 1) {
    tw::LogError("UpgradeData: " + std::to_string(items.size()) + " items, expected " +
                 std::to_string(kLastUpgrade + 1));
  }
}

const UpgradeData::UpgradeItem* UpgradeData::Item(int index) const {
  if (index < 1 || index > kLastUpgrade || index >= static_cast<int>(items.size())) return nullptr;
  return &items[static_cast<size_t>(index)];
}

int UpgradeData::Level(int index) { return std::max(0, DataManager::Instance().GetUpgrade(index)); }

int64_t UpgradeData::PriceOfLevel(int64_t money, int level) {
  if (money <= 0) return 0;
  level = std::max(level, 0);
  // Compares before shifting, because the shift itself could overflow. The level test comes first,
  // as shifting by 64 or more is undefined. Money 100 at level 3 gives 800.
  if (level >= 63 || money > (kMaxPrice >> level)) return kMaxPrice;
  return money << level;
}

int64_t UpgradeData::CostOfLevels(int64_t money, int level) {
  if (money <= 0 || level <= 0) return 0;
  if (level >= 63) return kMaxPrice;
  // The sum of the doubling prices: money 100 at level 3 gives a factor of 7, so 700, which is 100
  // + 200 + 400. Level 62 is the highest that gets here, so the shift fits.
  const int64_t factor = (int64_t{1} << level) - 1;
  if (money > kMaxPrice / factor) return kMaxPrice;
  return money * factor;
}

int64_t UpgradeData::GetPrice(int index) const {
  const UpgradeItem* item = Item(index);
  return item != nullptr ? PriceOfLevel(item->money, Level(index)) : kMaxPrice;
}

int64_t UpgradeData::GetSellPrice(int index) const {
  const UpgradeItem* item = Item(index);
  return item != nullptr ? CostOfLevels(item->money, Level(index)) : 0;
}

bool UpgradeData::GetMaxed(int index) const {
  const UpgradeItem* item = Item(index);
  return item == nullptr || Maxed(Level(index), item->max);
}

bool UpgradeData::Affordable(int index) const {
  return !GetMaxed(index) && GetPrice(index) <= DataManager::Instance().GetGold();
}
