#include "game/achievements/AchievementAlert.h"

#include "engine/core/Localization.h"

void AchievementAlert::SetAchievement(const AchievementData::AchievementContainer& cont) {
  if (tw::Image* image = icon.Get()) image->sprite = cont.icon;
  if (tw::Text* label = text.Get()) label->SetText(tw::Localization::Get(cont.text));
}
