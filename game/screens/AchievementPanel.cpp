/*
 * Switches one achievement row between its unlocked, locked and hidden looks by tinting the icon
 * and swapping three frame pictures, skipping any image that is not set and any frame sprite that
 * is null.
 */
#include "engine/core/Localization.h"
#include "game/screens/AchievementPanel.h"

namespace {

void Show(const tw::Ref<tw::Image>& image, const tw::Sprite* sprite) {
  if (tw::Image* i = image.Get(); i != nullptr && sprite != nullptr) i->sprite = sprite;
}

void Tint(const tw::Ref<tw::Image>& image, tw::Color c) {
  if (tw::Image* i = image.Get()) i->color = c;
}

}  // namespace

void AchievementPanel::Unlock() {
  unlocked = true;
  Tint(icon, {1, 1, 1, 1});
  Show(bigBox, bigBoxOn);
  Show(insideBox, insideOn);
  Show(smallBox, smallBoxOn);
}

void AchievementPanel::LockedLook() {
  Tint(icon, {0.5f, 0.5f, 0.5f, 1});
  Show(bigBox, bigBoxOff);
  Show(insideBox, insideOff);
  Show(smallBox, smallBoxOff);
}

void AchievementPanel::Lock() {
  unlocked = false;
  LockedLook();
}

// Leaves `unlocked` untouched, so Lock has to run first. It overwrites title, description and
// gold, so it must also come after those are filled.
void AchievementPanel::Hidden() {
  hidden = true;
  LockedLook();
  if (tw::Image* i = icon.Get()) i->sprite = lockSprite;
  if (tw::Text* t = title.Get()) t->SetText(tw::Localization::Get("UI_Locked"));
  if (tw::Text* t = description.Get()) t->SetText(tw::Localization::Get("UI_Locked"));
  if (tw::Text* t = goldText.Get()) t->SetText("");
}
