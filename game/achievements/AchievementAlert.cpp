/*
 * Fills an achievement alert's icon and title, reserves string capacity for the title ahead of
 * use, and scales its texts.
 */
#include "game/achievements/AchievementAlert.h"

#include "engine/scene/GameObject.h"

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

void AchievementAlert::SetTextScale(float scale) {
  // The alert's texts are its direct children (heading and title).
  size_t i = 0;
  for (tw::Transform* child : transform().children()) {
    tw::Text* t = child->gameObject().GetComponent<tw::Text>();
    if (t == nullptr || i >= kMaxTexts) continue;
    // Sizes are recorded on the first call only, so scales don't compound: 20 at 1.5 gives 30, and
    // 30 again when repeated.
    if (!sizesTaken_) baseSizes_[i] = t->fontSize;
    t->fontSize = baseSizes_[i] * scale;
    ++i;
  }
  sizesTaken_ = true;
}
