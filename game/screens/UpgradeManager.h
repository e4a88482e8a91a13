#pragma once
#include <map>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/screens/UpgradeData.h"

class UpgradeButton;

/// The permanent upgrades shop ("UpgradeScene"): a tile per upgrade of the catalogue, a
/// description panel for the selected one, a buy button showing the next price (or the maximum
/// mark), a reset control that sells every upgrade back for what it cost, and the way back to
/// the main menu.
///
/// Every purchase and every refund is one profile transaction: the gold and the level are saved
/// together or not at all.
class UpgradeManager : public tw::Component {
 public:
  /// The tile: an UpgradeButton and a Button.
  tw::TemplateRef tileTemplate;
  /// Where the tiles are made (a grid that places them).
  tw::Ref<tw::GameObject> panelCanvas;
  tw::Ref<tw::GameObject> buyButton;
  tw::Ref<tw::GameObject> buyButtonCoin;
  tw::Ref<tw::Text> buyButtonText;
  tw::Ref<tw::GameObject> buyButtonTextMax;
  tw::Ref<tw::Text> descriptionText;
  /// Optional: the selected upgrade's icon shown large, and its level ("Level 2 of 5").
  tw::Ref<tw::Image> detailIcon;
  tw::Ref<tw::Text> levelText;
  /// Sells every upgrade back.
  tw::Ref<tw::GameObject> resetButton;
  tw::Ref<tw::GameObject> backButton;
  /// The catalogue; the one on this object when not set.
  tw::Ref<UpgradeData> catalogue;
  /// Optional: the buy button's look while the selected level cannot be bought (too little gold,
  /// or the upgrade at its highest level), and the line that says why when it is pressed anyway.
  const tw::Sprite* buyButtonDisabled = nullptr;
  /// The colour of the buy button's texts on that look (they keep their own otherwise).
  tw::Color buyButtonDisabledText{0.95f, 0.93f, 0.86f, 1};
  tw::Ref<tw::Text> buyRefusalText;
  TW_SETTINGS(tileTemplate, panelCanvas, buyButton, buyButtonCoin, buyButtonText, buyButtonTextMax, descriptionText,
              detailIcon, levelText, resetButton, backButton, catalogue, buyButtonDisabled, buyButtonDisabledText,
              buyRefusalText)

  /// The catalogue in use (taken on creation).
  UpgradeData* data = nullptr;
  /// The tiles by upgrade index (`UpgradeName` value, 1 to 16).
  std::map<int, tw::Ref<UpgradeButton>> tiles;
  /// The selected upgrade; -1 before any selection.
  int selectedIndex = -1;

  /// A tile was pressed: "Click", then its details (Show).
  void Select(UpgradeButton* obj);
  /// Highlights the tile and shows its details: name, description with what a level adds and
  /// what the owned levels add now, level, price and the buy button. The details follow the
  /// keyboard or pad focus over the tiles too.
  void Show(UpgradeButton* obj);
  /// Whether the selected upgrade's next level can be bought now (the buy button looks enabled).
  bool CanBuy() const;
  /// The buy button.
  void PurchaseUpgrade();
  /// The reset control: every upgrade back to level 0, each refunded in its own transaction.
  void InitUpgrades();
  /// The back button and the back key.
  void BackPressed();

  UpgradeButton* Tile(int index) const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void ShowPrice(int index);
  void ShowDescription(int index);
  void FollowFocus();
  void ShowBuyLook();
  const tw::Sprite* buyEnabledSprite_ = nullptr;
  /// The buy button's texts with their own colours.
  std::vector<std::pair<tw::Ref<tw::Text>, tw::Color>> buyTexts_;
};
