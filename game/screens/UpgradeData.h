#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"

/// The permanent upgrade catalogue, set on its template: one item per `DataManager::UpgradeName`
/// value, at that value's index (index 0 is not an upgrade). The shop sells the items 1 to 16 a
/// level at a time; the main menu asks it whether anything is affordable.
///
/// A level's price doubles with every level owned: the next level costs `money` × 2^level. Prices
/// and refunds are 64-bit and saturate at the largest 64-bit value, so a level from a damaged or
/// edited profile can never wrap a price round to a small or negative amount.
class UpgradeData : public tw::Component {
 public:
  /// Highest `max` an item may have: the tiles have six gauge marks.
  static constexpr int kMaxLevels = 6;
  /// Index of the last shop upgrade.
  static constexpr int kLastUpgrade = 16;

  struct UpgradeItem {
    /// The `UpgradeName` enumerator name; forms the terms "Upgrade_" + name + "_Name" and
    /// "Upgrade_" + name + "_Description".
    std::string name;
    const tw::Sprite* icon = nullptr;
    /// The highest level, 0 to 6.
    int max = 0;
    /// The price of level 1.
    int money = 0;

    friend void from_json(const nlohmann::json& j, UpgradeItem& item);
  };

  std::vector<UpgradeItem> items;
  TW_SETTINGS(items)

  /// The item of an index, or null outside 1 to 16 (or beyond the list).
  const UpgradeItem* Item(int index) const;
  /// The stored level of an upgrade, never below 0.
  static int Level(int index);
  /// The price of the next level.
  int64_t GetPrice(int index) const;
  /// What the owned levels cost: `money` × (2^level − 1).
  int64_t GetSellPrice(int index) const;
  /// The upgrade can take no more levels: the stored level is at or above `max`. (A level above
  /// `max` comes only from outside data; it is shown as it is but never bought further.)
  bool GetMaxed(int index) const;
  /// The one rule for "maxed", which the buy button and the tile's frame both follow.
  static bool Maxed(int level, int max) { return level >= max; }
  /// Not at its maximum and affordable with the current gold.
  bool Affordable(int index) const;

  /// money × 2^level, saturating.
  static int64_t PriceOfLevel(int64_t money, int level);
  /// money × (2^level − 1), saturating.
  static int64_t CostOfLevels(int64_t money, int level);

 protected:
  void Awake() override;
};
