#include "game/panels/InGameUpgradeButton.h"

#include "engine/core/Localization.h"
#include "engine/scene/GameObject.h"

void InGameUpgradeButton::setData(const std::string& name, const std::string& desc, const tw::Sprite* thumbNail,
                                  int lv) {
  if (tw::Text* t = itemName.Get()) t->SetText(name);
  if (tw::Text* t = description.Get()) t->SetText(desc);
  if (tw::Image* i = thumb.Get()) i->sprite = thumbNail;
  if (tw::Text* t = level.Get()) t->SetText(LevelText(lv));
}

void InGameUpgradeButton::PrepareWords() {
  if (wordsLanguage_ == tw::Localization::Language()) return;
  wordsLanguage_ = tw::Localization::Language();
  newItem_ = tw::Localization::Get("LevelUp_NewItem");
  levelText_.reserve(64);
}

const std::string& InGameUpgradeButton::LevelText(int lv) {
  // The level goes into the room the card keeps, so a card shown again allocates nothing.
  PrepareWords();
  levelText_.clear();
  if (lv == 0) return newItem_;
  if (lv == kNoLevel) return levelText_;
  tw::Localization::AppendFormatted(levelText_, "LevelUp_Level", lv + 1);
  return levelText_;
}

void InGameUpgradeButton::SetMarked(bool on) {
  tw::GameObject* o = selectedArrow.Get();
  if (o == nullptr) return;
  if (tw::Image* i = o->GetComponent<tw::Image>()) i->SetEnabled(on);
  // The marker's own pieces (the pointer beside the card) come and go with it.
  for (int c = 0; c < o->transform().childCount(); ++c) {
    if (tw::Image* i = o->transform().GetChild(c)->gameObject().GetComponent<tw::Image>()) i->SetEnabled(on);
  }
  if (tw::Image* card = gameObject().GetComponent<tw::Image>()) card->color = on ? kMarkedTint : tw::Color{1, 1, 1, 1};
}
