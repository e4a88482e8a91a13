/*
 * Puts an achievement's icon and title term into the alert's parts, and reserves string room ahead
 * of the first showing.
 */
#include "game/achievements/AchievementAlert.h"


void AchievementAlert::SetAchievement(const AchievementData::AchievementContainer& cont) {
  if (tw::Image* image = icon.Get()) image->sprite = cont.icon;
  if (tw::Text* label = text.Get()) label->SetTerm(cont.text);
}

void AchievementAlert::KeepRoom() {
  if (tw::Text* label = text.Get()) {
    label->term.reserve(128);
    label->text.reserve(256);
  }
}
