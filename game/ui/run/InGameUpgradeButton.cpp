/*
 * Fills one choice card of the level-up panel and switches its highlight on or off. Each widget
 * reference is tested before use, so a card lacking one part still shows the others.
 */
#include "game/ui/run/InGameUpgradeButton.h"

#include "engine/core/Localization.h"
#include "engine/scene/GameObject.h"

void InGameUpgradeButton::setData(const std::string& name, const std::string& desc, const tw::Sprite* thumbNail,
                                  int lv) {
  if (tw::Text* t = itemName.Get()) t->SetText(name);
  if (tw::Text* t = description.Get()) t->SetText(desc);
  if (tw::Image* i = thumb.Get()) i->sprite = thumbNail;
  // Level 0 stands for something not held yet and gives the new-item text; level 3, say, goes
  // through the level format. The gold card passes 0 too.
  if (tw::Text* t = level.Get()) t->SetText(lv == 0 ? tw::Localization::Get("LevelUp_NewItem") : tw::Localization::Format("LevelUp_Level", {tw::Localization::Number(lv)}));
}

void InGameUpgradeButton::SetMarked(bool on) {
  tw::GameObject* o = selectedArrow.Get();
  // Without an arrow object the method ends here, so the card's tint stays as it was too.
  if (o == nullptr) return;
  if (tw::Image* i = o->GetComponent<tw::Image>()) i->SetEnabled(on);
  // The marker's own pieces (the pointer beside the card) come and go with it.
  for (int c = 0; c < o->transform().childCount(); ++c) {
    if (tw::Image* i = o->transform().GetChild(c)->gameObject().GetComponent<tw::Image>()) i->SetEnabled(on);
  }
  if (tw::Image* card = gameObject().GetComponent<tw::Image>()) card->color = on ? kMarkedTint : tw::Color{1, 1, 1, 1};
}
