#include "game/profile/UpgradeLimits.h"

#include <algorithm>
#include <array>

#include "engine/core/Log.h"
#include "engine/scene/Template.h"

namespace {

constexpr int kLastUpgrade = 16;

struct Limits {
  const tw::Template* from = nullptr;
  /// The limits were worked out for `from`.
  bool read = false;
  std::array<int, kLastUpgrade + 1> max{};
};

// The catalogue's "max" of each item; the shop's reader reports mistakes in the items themselves.
bool ReadLimits(const tw::Template& catalogue, std::array<int, kLastUpgrade + 1>& max) {
  const auto components = catalogue.json.find("components");
  if (components == catalogue.json.end() || !components->is_array()) return false;
  for (const auto& component : *components) {
    if (!component.is_object() || component.value("type", "") != "UpgradeData") continue;
    const auto items = component.find("items");
    if (items == component.end() || !items->is_array()) return false;
    max.fill(UpgradeLimits::kMostLevels);
    max[0] = 0;
    for (int i = 1; i <= kLastUpgrade && i < static_cast<int>(items->size()); ++i) {
      const auto& item = (*items)[static_cast<size_t>(i)];
      const auto level = item.is_object() ? item.find("max") : item.end();
      if (level != item.end() && level->is_number_integer()) {
        max[static_cast<size_t>(i)] = std::clamp(level->get<int>(), 0, UpgradeLimits::kMostLevels);
      }
    }
    return true;
  }
  return false;
}

}  // namespace

int UpgradeLimits::Max(int index) {
  if (index < 1 || index > kLastUpgrade) return 0;
  static Limits limits;
  // Read again only when the catalogue is another (a test or a mod put its own in place).
  const tw::Template* catalogue = tw::Templates::Find("UpgradeCatalogue");
  if (!limits.read || catalogue != limits.from) {
    limits.read = true;
    limits.from = catalogue;
    limits.max.fill(kMostLevels);
    static bool reported = false;
    if ((catalogue == nullptr || !ReadLimits(*catalogue, limits.max)) && !reported) {
      reported = true;
      tw::LogError("the upgrade catalogue (UpgradeCatalogue) cannot be read; upgrade levels are held to " +
                   std::to_string(kMostLevels));
    }
  }
  return limits.max[static_cast<size_t>(index)];
}
