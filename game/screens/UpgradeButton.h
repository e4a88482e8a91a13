#pragma once
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class UpgradeData;
class UpgradeManager;

/// One tile of the upgrades shop: the upgrade's icon and title, a gauge of six marks (the first
/// `max` shown, the owned ones filled), a gilded frame once complete, a highlight while selected
/// and a dot while its next level is affordable.
class UpgradeButton : public tw::Component {
 public:
  UpgradeManager* manager = nullptr;
  const UpgradeData* data = nullptr;
  /// The upgrade's `UpgradeName` value, 1 to 16.
  int index = 0;
  std::string upgradeName;
  tw::Ref<tw::Text> upgradeTitleText;
  /// The localised description, shown by the shop's description panel.
  std::string upgradeDescriptionText;
  tw::Ref<tw::GameObject> upgradeIcon;
  tw::Ref<tw::Image> upgradeIconImage;
  std::vector<tw::Ref<tw::Image>> gauges;
  const tw::Sprite* gaugeFilled = nullptr;
  const tw::Sprite* gaugeEmpty = nullptr;
  tw::Ref<tw::Image> frameImage;
  tw::Ref<tw::Image> insideImage;
  const tw::Sprite* completeFrame = nullptr;
  const tw::Sprite* incompleteFrame = nullptr;
  const tw::Sprite* completeInside = nullptr;
  const tw::Sprite* incompleteInside = nullptr;
  /// The selection highlight (its image is enabled while selected).
  tw::Ref<tw::GameObject> BG;
  tw::Ref<tw::GameObject> redDot;
  TW_SETTINGS(upgradeTitleText, upgradeIcon, upgradeIconImage, gauges, gaugeFilled, gaugeEmpty, frameImage,
              insideImage, completeFrame, incompleteFrame, completeInside, incompleteInside, BG, redDot)

  int gauge = 0;
  int maxGauge = 0;

  /// Bound to the tile's button.
  void ButtonPressed();
  void Select();
  void Unselect();
  bool IsSelected() const { return selected_; }
  void SetName(const std::string& name);
  void SetIcon(const tw::Sprite* icon);
  void SetGaugeMax(int max);
  void SetGauge(int g);
  /// The tile's look shows the upgrade complete: maxed as the buy button counts it (a level above
  /// the maximum, from outside data, included).
  bool ShowsComplete() const;

 protected:
  void Start() override;
  void Update() override;

 private:
  bool selected_ = false;
};
