#include "game/menus/ShowGold.h"

#include <string>

#include "engine/core/Localization.h"
#include "engine/ui/Text.h"
#include "game/profile/DataManager.h"

void ShowGold::Start() {
  shown_ = -1;
  Update();
}

void ShowGold::Update() {
  tw::Text* t = goldText.Get();
  if (t == nullptr) return;
  // The balance is read from the profile every frame; the text is rebuilt only when it changes.
  const int gold = DataManager::Instance().GetGold();
  if (gold == shown_) return;
  shown_ = gold;
  t->SetLocalized([gold] { return tw::Localization::Number(gold); });
}
