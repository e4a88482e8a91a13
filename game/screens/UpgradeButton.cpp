/*
 * Draws one shop tile from values pushed into it and hands its press to the manager, which decides
 * what is selected. `index` has to be set before SetName, because the figure in the description is
 * looked up by it, and SetGaugeMax has to run before SetGauge, because completeness compares the
 * gauge with the stored maximum. The dot alone is polled, in Update, from the catalogue and the
 * current gold.
 */
#include "game/screens/UpgradeButton.h"

#include "engine/core/Localization.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "game/profile/UpgradeEffects.h"
#include "game/screens/UpgradeData.h"
#include "game/screens/UpgradeManager.h"

namespace {

// Switches the image rather than the object, so the highlight object stays active; its local
// position is overwritten, with y at 15 when on and 0 when off.
void ShowHighlight(tw::GameObject* bg, bool on) {
  if (bg == nullptr) return;
  if (auto* image = bg->GetComponent<tw::Image>()) image->SetEnabled(on);
  bg->transform().SetLocalPosition({0, on ? 15.0f : 0.0f, 0});
}

}  // namespace

void UpgradeButton::Start() {
  Unselect();
  if (auto* button = gameObject().GetComponent<tw::Button>()) button->onClick.AddListener([this] { ButtonPressed(); });
}

void UpgradeButton::Update() {
  // Only a level that can still be bought earns the dot; a complete tile never shows it.
  if (tw::GameObject* dot = redDot.Get()) {
    // Asked again in each Update, so a purchase on another tile that uses up the gold clears this
    // dot too.
    const bool show = data != nullptr && data->Affordable(index);
    if (dot->activeSelf() != show) dot->SetActive(show);
  }
}

void UpgradeButton::ButtonPressed() {
  if (manager != nullptr) manager->Select(this);
}

void UpgradeButton::Select() {
  selected_ = true;
  ShowHighlight(BG.Get(), true);
}

void UpgradeButton::Unselect() {
  selected_ = false;
  ShowHighlight(BG.Get(), false);
}

void UpgradeButton::SetName(const std::string& name) {
  upgradeName = name;
  if (tw::Text* t = upgradeTitleText.Get()) t->SetText(tw::Localization::Get("Upgrade_" + name + "_Name"));
  // The number a level adds comes from the table the run applies.
  upgradeDescriptionText = tw::Localization::Format(
      "Upgrade_" + name + "_Description", {UpgradeEffects::Shown(static_cast<DataManager::UpgradeName>(index))});
}

void UpgradeButton::SetIcon(const tw::Sprite* icon) {
  if (tw::Image* image = upgradeIconImage.Get()) image->sprite = icon;
}

void UpgradeButton::SetGaugeMax(int max) {
  maxGauge = max;
  // With a maximum of 4, marks 0 to 3 stay active and the later ones are hidden.
  for (size_t k = 0; k < gauges.size(); ++k) {
    if (tw::Image* g = gauges[k].Get()) g->gameObject().SetActive(static_cast<int>(k) < max);
  }
}

bool UpgradeButton::ShowsComplete() const { return UpgradeData::Maxed(gauge, maxGauge); }

void UpgradeButton::SetGauge(int g) {
  gauge = g;
  for (size_t k = 0; k < gauges.size(); ++k) {
    // A gauge of 2 fills marks 0 and 1; a level beyond the number of marks just fills them all.
    if (tw::Image* mark = gauges[k].Get()) mark->sprite = static_cast<int>(k) < g ? gaugeFilled : gaugeEmpty;
  }
  const bool complete = ShowsComplete();
  if (tw::Image* inside = insideImage.Get()) inside->sprite = complete ? completeInside : incompleteInside;
  if (tw::Image* frame = frameImage.Get()) frame->sprite = complete ? completeFrame : incompleteFrame;
}
