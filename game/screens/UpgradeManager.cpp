/*
 * Builds the shop's tiles from the catalogue and keeps one selection, which the details panel, the
 * buy button and purchases all work on. A pressed tile arrives through Select and a moved focus
 * through FollowFocus; both end in Show, which sets `selectedIndex` and redraws the details
 * through ShowPrice. Buying and resetting go through DataManager first, and a tile's gauge changes
 * only once that succeeds. Awake has to settle the catalogue before Start, which builds the tiles
 * from it.
 */
#include "engine/core/Localization.h"
#include "game/achievements/AchievementConditions.h"
#include "game/screens/UpgradeManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "game/achievements/AchievementIds.h"
#include "game/achievements/AchievementManager.h"
#include "game/audio/AudioClips.h"
#include "game/menus/MenuWidgets.h"
#include "game/screens/UpgradeButton.h"
#include "game/screens/UpgradeData.h"
#include "game/profile/DataManager.h"
#include "game/profile/UpgradeEffects.h"

namespace {

using menu::Bind;
using menu::SetShown;

}  // namespace

void UpgradeManager::Awake() {
  // The catalogue reference wins; a component on this same object is the fallback. With neither,
  // `data` stays null and the methods that use it check for that.
  data = catalogue.Get();
  if (data == nullptr) data = gameObject().GetComponent<UpgradeData>();
}

void UpgradeManager::Start() {
  if (data == nullptr) {
    tw::LogError("UpgradeManager: no upgrade catalogue; the shop is empty");
  } else {
    for (int i = 1; i <= UpgradeData::kLastUpgrade; ++i) {
      const UpgradeData::UpgradeItem* item = data->Item(i);
      if (item == nullptr) continue;
      tw::GameObject* tile = tw::Templates::Instantiate(tileTemplate, panelCanvas ? &panelCanvas->transform() : nullptr);
      UpgradeButton* b = tile != nullptr ? tile->GetComponent<UpgradeButton>() : nullptr;
      if (b == nullptr) {
        tw::LogError("UpgradeManager: the tile template has no UpgradeButton");
        // Every tile comes from the same template, so the remaining ones would fail in the same
        // way; stopping logs the error once.
        break;
      }
      tile->SetName("Upgrade_" + item->name);
      b->manager = this;
      b->index = i;
      b->data = data;
      b->SetIcon(item->icon);
      b->SetName(item->name);
      b->SetGaugeMax(item->max);
      b->SetGauge(UpgradeData::Level(i));
      tiles[i].Reset(b);
    }
  }
  // Nothing is selected yet, so there is nothing to buy; Show reveals the button with the first
  // selection.
  SetShown(buyButton.Get(), false);
  SetShown(buyRefusalText ? &buyRefusalText->gameObject() : nullptr, false);
  // The button's own sprite and text colours are kept here, before ShowBuyLook first replaces
  // them, so that it can put them back when buying becomes possible again.
  if (tw::Image* look = buyButton ? buyButton->GetComponent<tw::Image>() : nullptr) buyEnabledSprite_ = look->sprite;
  if (buyButton) {
    std::vector<tw::Text*> texts;
    buyButton->GetComponentsInChildren<tw::Text>(texts, true);
    for (tw::Text* t : texts) buyTexts_.emplace_back(tw::Ref<tw::Text>(t), t->color);
  }
  // A keyboard or pad player starts on the first tile.
  if (UpgradeButton* first = Tile(1)) tw::UISystem::SetDefaultFocus(first->gameObject().GetComponent<tw::Button>());
  Bind(buyButton.Get(), [this] { PurchaseUpgrade(); });
  Bind(resetButton.Get(), [this] { InitUpgrades(); });
  Bind(backButton.Get(), [this] { BackPressed(); });
}

void UpgradeManager::Update() {
  if (tw::Input::BackPressed()) {
    BackPressed();
    // The scene change has been requested, so the selection no longer follows the focus in this
    // update.
    return;
  }
  FollowFocus();
}

void UpgradeManager::FollowFocus() {
  // Only a shown focus (a key or pad moved it) chooses a tile; the quiet first focus does not.
  if (!tw::UISystem::FocusVisible()) return;
  const tw::Selectable* focused = tw::UISystem::Focused();
  if (focused == nullptr) return;
  const auto* tile = focused->gameObject().GetComponent<UpgradeButton>();
  // The index test keeps Show from running in every update while the focus rests on the chosen
  // tile, which would hide a refusal message at once. Show is called rather than Select, so moving
  // the focus plays no click and does not jump to the buy button.
  if (tile != nullptr && tile->manager == this && tile->index != selectedIndex) Show(Tile(tile->index));
}

// Decides only how the buy button looks; PurchaseUpgrade makes its own checks, because the button
// can be pressed either way.
bool UpgradeManager::CanBuy() const {
  return selectedIndex >= 1 && data != nullptr && !data->GetMaxed(selectedIndex) &&
         DataManager::Instance().GetGold() >= data->GetPrice(selectedIndex);
}

UpgradeButton* UpgradeManager::Tile(int index) const {
  const auto it = tiles.find(index);
  return it != tiles.end() ? it->second.Get() : nullptr;
}

void UpgradeManager::ShowPrice(int index) {
  // A missing catalogue counts as maxed, which also keeps the price lookup below from using a null
  // `data`.
  const bool maxed = data == nullptr || data->GetMaxed(index);
  if (tw::Text* t = levelText.Get(); t != nullptr && data != nullptr && data->Item(index) != nullptr) {
    t->SetText(tw::Localization::Format("Upgrade_LevelOf", {tw::Localization::Number(UpgradeData::Level(index)),
                                                            tw::Localization::Number(data->Item(index)->max)}));
  }
  SetShown(buyButtonCoin.Get(), !maxed);
  if (tw::Text* t = buyButtonText.Get()) {
    t->gameObject().SetActive(!maxed);
    if (!maxed) t->SetText(tw::Localization::Number(data->GetPrice(index)));
  }
  SetShown(buyButtonTextMax.Get(), maxed);
  // The look depends on the gold and the description on the level, so both are redrawn with the
  // price after a purchase or a reset.
  ShowBuyLook();
  ShowDescription(index);
}

void UpgradeManager::ShowBuyLook() {
  tw::Image* look = buyButton ? buyButton->GetComponent<tw::Image>() : nullptr;
  // Without a disabled sprite the whole look is left alone, text colours included.
  if (look == nullptr || buyButtonDisabled == nullptr) return;
  // It stays pressable: pressed anyway, it says why nothing was bought.
  const bool enabled = CanBuy();
  look->sprite = enabled ? buyEnabledSprite_ : buyButtonDisabled;
  for (auto& [text, own] : buyTexts_) {
    if (tw::Text* t = text.Get()) t->color = enabled ? own : buyButtonDisabledText;
  }
}

void UpgradeManager::ShowDescription(int index) {
  tw::Text* d = descriptionText.Get();
  const UpgradeButton* tile = Tile(index);
  if (d == nullptr || tile == nullptr) return;
  const tw::Text* title = tile->upgradeTitleText.Get();
  const auto name = static_cast<DataManager::UpgradeName>(index);
  // Joins the title, the description and the total effect at the stored level; a tile without a
  // title text shows its upgrade name instead.
  d->SetText((title != nullptr ? title->text : tile->upgradeName) + "\n\n" + tile->upgradeDescriptionText + "\n" +
             tw::Localization::Format("Upgrade_Now", {UpgradeEffects::ShownTotal(name, UpgradeData::Level(index))}));
}

void UpgradeManager::Select(UpgradeButton* obj) {
  if (obj == nullptr) return;
  AudioClips::PlayCurrent("Click");
  // The details already follow a key or pad player's focus; choosing the tile by key takes the
  // focus on to the buy button, so it can be bought without walking over the other tiles.
  const bool byKey = menu::FocusIsOn(&obj->gameObject());
  Show(obj);
  // Has to follow Show: on the first selection the buy button is still hidden until Show reveals
  // it.
  if (byKey) menu::FocusOn(buyButton.Get());
}

void UpgradeManager::Show(UpgradeButton* obj) {
  if (obj == nullptr) return;
  // Clears every tile before selecting the new one; in the other order, the loop would clear the
  // new highlight as well.
  for (auto& [index, tile] : tiles) {
    if (UpgradeButton* t = tile.Get()) t->Unselect();
  }
  obj->Select();
  selectedIndex = obj->index;
  // A refusal message belongs to the earlier selection, so it goes when another tile is shown.
  SetShown(buyRefusalText ? &buyRefusalText->gameObject() : nullptr, false);
  if (tw::Image* icon = detailIcon.Get()) {
    icon->sprite = obj->upgradeIconImage ? obj->upgradeIconImage->sprite : nullptr;
    icon->SetEnabled(icon->sprite != nullptr);
  }
  ShowPrice(selectedIndex);
  SetShown(buyButton.Get(), true);
}

void UpgradeManager::PurchaseUpgrade() {
  if (selectedIndex < 1 || data == nullptr) return;
  // Read before buying, since the price doubles with each level owned and would afterwards be that
  // of the following level.
  const int64_t price = data->GetPrice(selectedIndex);
  DataManager& dm = DataManager::Instance();
  int level = 0;
  const bool maxed = data->GetMaxed(selectedIndex);
  const int64_t gold = dm.GetGold();
  // The tests run left to right, so DataManager is asked to buy only when the upgrade is below its
  // maximum and the gold covers the price. Its own failure also ends here, but shows no message.
  if (maxed || gold < price || !dm.PurchaseUpgrade(selectedIndex, price, &level)) {
    AudioClips::PlayCurrent("Click");
    // Say why nothing was bought; a save that failed is the log's to tell.
    if (tw::Text* why = buyRefusalText.Get(); why != nullptr && (maxed || gold < price)) {
      // The maximum is named first, even when gold is short as well. Otherwise the missing amount
      // is shown: a price of 400 with 150 gold says 250.
      why->SetText(maxed ? tw::Localization::Get("Shop_AtMax")
                         : tw::Localization::Format("Shop_NeedGold", {tw::Localization::Number(price - gold)}));
      why->gameObject().SetActive(true);
    }
    return;
  }
  SetShown(buyRefusalText ? &buyRefusalText->gameObject() : nullptr, false);
  AudioClips::PlayCurrent("upgradebutton");
  if (UpgradeButton* tile = Tile(selectedIndex)) tile->SetGauge(level);
  ShowPrice(selectedIndex);
  // Asked after the purchase, so it sees the new level: with a maximum of 5, buying from 4 to 5
  // unlocks the achievement, while buying from 3 to 4 does not.
  if (data->GetMaxed(selectedIndex)) {
    AchievementConditions::Unlock(AchievementConditions::UpgradeCompleted(selectedIndex));
  }
}

// Sells back the owned upgrades one at a time, each for what its levels cost: a first price of 100
// at level 3 returns 700. A refund that fails is logged and leaves that tile's gauge as it was,
// while the others still go through.
void UpgradeManager::InitUpgrades() {
  if (data == nullptr) return;
  DataManager& dm = DataManager::Instance();
  for (int i = 1; i <= UpgradeData::kLastUpgrade; ++i) {
    if (data->Item(i) == nullptr) continue;
    // A stored level below 0 passes this test and is refunded for 0, because GetSellPrice counts
    // it as level 0.
    if (dm.GetUpgrade(i) == 0) continue;  // nothing owned, nothing to write
    const int64_t refund = data->GetSellPrice(i);
    if (!dm.RefundUpgrade(i, refund)) {
      tw::LogError("UpgradeManager: the refund of " + data->Item(i)->name + " could not be saved");
      continue;
    }
    if (UpgradeButton* tile = Tile(i)) tile->SetGauge(0);
  }
  // The gold and the selected level may have changed, so the details are redrawn; with nothing
  // selected there are none to refresh.
  if (selectedIndex >= 1) ShowPrice(selectedIndex);
}

// Reached from both the back button and the back input polled in Update, so the two leave in the
// same way.
void UpgradeManager::BackPressed() {
  AudioClips::PlayCurrent("Click");
  tw::SceneManager::LoadScene("MainMenuScene");
}
