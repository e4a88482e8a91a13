/*
 * Draws a weapon's picture and gauges from the catalogue's template for `kind`. SetWeaponAndLevel
 * sets up a new icon, SetLevel refills its gauges, and Upgrade switches to the evolved look while
 * keeping `kind`, so lookups by kind still find the icon.
 */
#include "game/hud/WeaponIcon.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponData.h"

void WeaponIcon::Awake() {
  if (tw::GameObject* o = tw::World::Get().Find("WeaponData")) weaponData = o->GetComponent<WeaponData>();
}

const Weapon* WeaponIcon::Template() const {
  // An icon made before the catalogue woke (or without one in its scene) asks the running one.
  const WeaponData* data = weaponData ? weaponData.Get() : WeaponData::instance();
  const Weapon* w = data != nullptr ? data->Describe(data->GetPrefab(kind)) : nullptr;
  if (w == nullptr) tw::LogError("WeaponIcon: no weapon template of kind " + std::to_string(static_cast<int>(kind)));
  return w;
}

void WeaponIcon::SetWeaponAndLevel(WeaponKind k, int lv) {
  // Must be set before Template(), which looks the weapon up by it. Without a template the picture
  // is cleared and the full gauge count is used.
  kind = k;
  level = lv;
  const Weapon* t = Template();
  if (tw::Image* thumb = weaponThumb.Get()) thumb->sprite = t != nullptr ? t->weaponIcon : nullptr;
  SetMaxLevel(t != nullptr ? t->MaxLevel : kGauges);
  SetLevel(lv);
}

void WeaponIcon::SetMaxLevel(int max) {
  maxLevel = max;
  for (int i = 0; i < kGauges && i < static_cast<int>(levelGauges.size()); ++i) {
    if (tw::GameObject* g = levelGauges[static_cast<size_t>(i)].Get()) g->SetActive(i < max);
  }
}

void WeaponIcon::SetLevel(int lv) {
  level = lv;
  for (int i = 0; i < kGauges && i < static_cast<int>(levelGauges.size()); ++i) {
    tw::GameObject* g = levelGauges[static_cast<size_t>(i)].Get();
    if (g == nullptr) continue;
    // Gauge indexes start at 0, so level 3 fills gauges 0, 1 and 2 and hides their first children.
    // Gauges hidden by SetMaxLevel are updated too.
    const bool reached = i < lv;
    if (tw::Image* img = g->GetComponent<tw::Image>()) img->sprite = reached ? fullImage : emptyImage;
    if (g->transform().childCount() > 0) g->transform().GetChild(0)->gameObject().SetActive(!reached);
  }
}

void WeaponIcon::Upgrade() {
  const Weapon* t = Template();
  if (tw::Image* thumb = weaponThumb.Get()) thumb->sprite = t != nullptr ? t->weaponIconUpgraded : nullptr;
  SetMaxLevel(1);
  SetLevel(1);
}
