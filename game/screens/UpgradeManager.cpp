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

namespace {

using menu::Bind;
using menu::SetShown;

}  // namespace

void UpgradeManager::Awake() {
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
  SetShown(buyButton.Get(), false);
  // A keyboard or pad player starts on the first tile.
  if (UpgradeButton* first = Tile(1)) tw::UISystem::SetDefaultFocus(first->gameObject().GetComponent<tw::Button>());
  Bind(buyButton.Get(), [this] { PurchaseUpgrade(); });
  Bind(resetButton.Get(), [this] { InitUpgrades(); });
  Bind(backButton.Get(), [this] { BackPressed(); });
}

void UpgradeManager::Update() {
  if (tw::Input::BackPressed()) BackPressed();
}

UpgradeButton* UpgradeManager::Tile(int index) const {
  const auto it = tiles.find(index);
  return it != tiles.end() ? it->second.Get() : nullptr;
}

void UpgradeManager::ShowPrice(int index) {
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
}

void UpgradeManager::Select(UpgradeButton* obj) {
  if (obj == nullptr) return;
  AudioClips::PlayCurrent("Click");
  for (auto& [index, tile] : tiles) {
    if (UpgradeButton* t = tile.Get()) t->Unselect();
  }
  obj->Select();
  if (tw::Text* d = descriptionText.Get()) {
    const tw::Text* title = obj->upgradeTitleText.Get();
    d->SetText((title != nullptr ? title->text : obj->upgradeName) + "\n\n" + obj->upgradeDescriptionText);
  }
  selectedIndex = obj->index;
  if (tw::Image* icon = detailIcon.Get()) {
    icon->sprite = obj->upgradeIconImage ? obj->upgradeIconImage->sprite : nullptr;
    icon->SetEnabled(icon->sprite != nullptr);
  }
  ShowPrice(selectedIndex);
  SetShown(buyButton.Get(), true);
}

void UpgradeManager::PurchaseUpgrade() {
  if (selectedIndex < 1 || data == nullptr) return;
  const int64_t price = data->GetPrice(selectedIndex);
  DataManager& dm = DataManager::Instance();
  int level = 0;
  if (data->GetMaxed(selectedIndex) || dm.GetGold() < price || !dm.PurchaseUpgrade(selectedIndex, price, &level)) {
    AudioClips::PlayCurrent("Click");
    return;
  }
  AudioClips::PlayCurrent("upgradebutton");
  if (UpgradeButton* tile = Tile(selectedIndex)) tile->SetGauge(level);
  ShowPrice(selectedIndex);
  if (data->GetMaxed(selectedIndex)) {
    AchievementConditions::Unlock(AchievementConditions::UpgradeCompleted(selectedIndex));
  }
}

void UpgradeManager::InitUpgrades() {
  if (data == nullptr) return;
  DataManager& dm = DataManager::Instance();
  for (int i = 1; i <= UpgradeData::kLastUpgrade; ++i) {
    if (data->Item(i) == nullptr) continue;
    if (dm.GetUpgrade(i) == 0) continue;  // nothing owned, nothing to write
    const int64_t refund = data->GetSellPrice(i);
    if (!dm.RefundUpgrade(i, refund)) {
      tw::LogError("UpgradeManager: the refund of " + data->Item(i)->name + " could not be saved");
      continue;
    }
    if (UpgradeButton* tile = Tile(i)) tile->SetGauge(0);
  }
  if (selectedIndex >= 1) ShowPrice(selectedIndex);
}

void UpgradeManager::BackPressed() {
  AudioClips::PlayCurrent("Click");
  tw::SceneManager::LoadScene("MainMenuScene");
}
