#include "game/menus/GoldUpdate.h"

#include <string>

#include "engine/core/Localization.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "game/profile/DataManager.h"

void GoldUpdate::Update() {
  tw::Text* t = gameObject().GetComponent<tw::Text>();
  if (t == nullptr) return;
  const int gold = DataManager::Instance().GetGold();
  // The balance is read from the profile every frame; the text is rebuilt only when it changes.
  if (gold == shown_) return;
  shown_ = gold;
  t->SetLocalized([gold] { return tw::Localization::Number(gold); });
}
