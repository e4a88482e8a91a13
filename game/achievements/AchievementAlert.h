#pragma once
#include <array>
#include <cstddef>

#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/achievements/AchievementData.h"

/// The in-game notice of an unlocked achievement, on the "AchievementAlert" template. The
/// AchievementManager makes it, slides it in from above the top edge and takes it away again.
class AchievementAlert : public tw::Component {
 public:
  /// The achievement's picture.
  tw::Ref<tw::Image> icon;
  /// The achievement's title.
  tw::Ref<tw::Text> text;
  TW_SETTINGS(icon, text)

  /// Shows this achievement: its icon, and its title through the localisation table. Parts the
  /// template lacks are left out.
  void SetAchievement(const AchievementData::AchievementContainer& cont);
  /// Takes room for any achievement's title, so that an alert kept for a run shows each without
  /// allocating.
  void KeepRoom();
  /// Sets the letters to `scale` times their template size, as the alert itself is scaled (the
  /// results screen shows a smaller one): a scaled widget does not scale its text by itself.
  void SetTextScale(float scale);

 private:
  static constexpr size_t kMaxTexts = 4;
  std::array<float, kMaxTexts> baseSizes_{};
  bool sizesTaken_ = false;
};
