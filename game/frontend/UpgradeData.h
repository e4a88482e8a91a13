#pragma once
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"

/// The permanent upgrade catalogue, indexed by `DataManager::UpgradeName` value (item 0 is not a
/// shop upgrade). Prices double with every level owned; levels live in the profile.
class UpgradeData : public tw::Component {
 public:
  struct UpgradeItem {
    /// The UpgradeName enumerator ("Deal"); forms "Upgrade_" + name + "_Name".
    std::string name;
    const tw::Sprite* icon = nullptr;
    /// Highest level, at most 6.
    int max = 0;
    /// Price of level 1.
    int money = 0;
  };

  std::vector<UpgradeItem> items;
  TW_SETTINGS(items)

  /// Price of the next level: money × 2^level (0 for an index outside the catalogue).
  int GetPrice(int index) const;
  /// What the owned levels cost: money × (2^level − 1).
  int GetSellPrice(int index) const;
  /// The stored level equals max exactly (a level above it from a cloud load is not maxed).
  bool GetMaxed(int index) const;
};

void from_json(const nlohmann::json& j, UpgradeData::UpgradeItem& item);
