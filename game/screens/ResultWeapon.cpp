/*
 * Fills and styles one row of the weapon table, skipping a text that is not set, so a row with
 * fewer columns can use the same calls.
 */
#include "game/screens/ResultWeapon.h"
#include "engine/core/Localization.h"

void ResultWeapon::SetIsTitle(bool isTitle) {
  for (tw::Text* t : {weaponName.Get(), damage.Get(), DPS.Get()}) {
    if (t == nullptr) continue;
    t->bold = isTitle;
    if (!isTitle) t->color = kRowColor;
  }
}

void ResultWeapon::SetWeapon(const std::string& name, int damageDealt, int dps) {
  if (tw::Text* t = weaponName.Get()) t->SetText(name);
  if (tw::Text* t = damage.Get()) t->SetText(tw::Localization::Number(damageDealt));
  if (tw::Text* t = DPS.Get()) t->SetText(tw::Localization::Number(dps));
}
