#pragma once

/// The highest level of each permanent upgrade, as the shop's catalogue (the "UpgradeCatalogue"
/// template, its UpgradeData items) sets it. The profile holds every stored or loaded level to
/// it. Read from the template data, so the profile needs nothing of the shop's code.
class UpgradeLimits {
 public:
  /// The most levels any upgrade can have (the shop's tiles have six gauge marks); the limit of
  /// every upgrade when the catalogue cannot be read (reported once).
  static constexpr int kMostLevels = 6;
  /// The highest level of upgrade `index` (1 to 16); 0 for an index that is no upgrade.
  static int Max(int index);
};
