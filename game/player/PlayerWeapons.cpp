// The character's weapons: the shelf made while the run loads, taking, levelling, evolving and
// giving up weapons with their HUD icons, and the weapon an item lends for a while.
#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/hud/WeaponIcon.h"
#include "game/player/Player.h"
#include "game/player/PlayerRun.h"
#include "game/profile/DataManager.h"
#include "game/weapons/Weapon.h"

void Player::MakeShelf() {
  if (shelfMade_) return;
  shelfMade_ = true;
  tw::Transform* holder = Holder();
  if (WeaponData* catalogue = Catalogue()) {
    constexpr int kFirst = static_cast<int>(WeaponKind::Whip);
    constexpr int kLast = static_cast<int>(WeaponKind::FairyExplosion);
    shelf_.reserve(static_cast<size_t>(kLast - kFirst + 1));
    // The starting weapon is made when the character starts, as before: taken from the shelf in
    // the middle of the pass that starts the character, it would start a frame early.
    const tw::Template* start = startWeapon.Get();
    for (int k = kFirst; k <= kLast; ++k) {
      const auto kind = static_cast<WeaponKind>(k);
      const tw::Template* t = catalogue->GetPrefab(kind);
      if (t == nullptr || t == start) continue;
      if (std::any_of(shelf_.begin(), shelf_.end(), [t](const ShelvedWeapon& s) { return s.prefab == t; })) continue;
      // Icons and panels read the template's settings; described now rather than in play.
      catalogue->Describe(t);
      // Made awake, as a weapon taken in play would be, then switched off before it starts.
      tw::GameObject* o = tw::Templates::Instantiate(t, holder);
      if (o == nullptr) continue;
      o->transform().SetLocalPosition({0, 0, 0});
      Weapon* w = o->GetComponent<Weapon>();
      if (w != nullptr) {
        if (w->kind == WeaponKind::Nothing) w->kind = catalogue->KindOf(t);
        w->PreparePools();
      }
      o->SetActive(false);
      shelf_.push_back({t, w != nullptr ? w->kind : catalogue->KindOf(t), o});
    }
  }
  // The weapon an item lends: held by the player and woken once, so that its pools are built.
  if (const PlayerRun* run = PlayerRun::Current()) {
    if (tw::GameObject* lent = run->LentWeapon(); lent != nullptr && !lent->activeSelf() && !hasItemWeapon) {
      lent->transform().SetParent(holder, false);
      lent->transform().SetLocalPosition({0, 0, 0});
      lent->SetActive(true);
      if (Weapon* w = lent->GetComponent<Weapon>()) w->PreparePools();
      lent->SetActive(false);
    }
  }
  // The lending routine is made once without starting: its frame then waits in the routine pool.
  { tw::Routine unstarted = AddItemWeapon({}, 0); }
  if (!weaponDisplayCanvas) weaponDisplayCanvas = tw::World::Get().Find("WeaponDisplay");
  // Room for every icon, the spares and any made later, so giving one back never grows a list.
  weaponDisplays.reserve(2 * kShelvedIcons);
  spareDisplays_.reserve(2 * kShelvedIcons);
  if (tw::GameObject* canvas = weaponDisplayCanvas.Get()) {
    for (int i = 0; i < kShelvedIcons; ++i) {
      tw::GameObject* icon = tw::Templates::Instantiate(weaponDisplayPrefab, &canvas->transform());
      if (icon == nullptr) break;
      icon->SetActive(false);
      spareDisplays_.emplace_back(icon);
    }
  }
}

tw::GameObject* Player::Shelved(WeaponKind kind) const {
  for (const ShelvedWeapon& s : shelf_) {
    if (s.kind == kind && s.weapon && !s.weapon->destroying()) return s.weapon.Get();
  }
  return nullptr;
}

tw::GameObject* Player::TakeShelved(const tw::Template* weaponPrefab) {
  for (ShelvedWeapon& s : shelf_) {
    if (s.prefab != weaponPrefab || !s.weapon) continue;
    tw::GameObject* o = s.weapon.Get();
    s.weapon.Reset();
    if (o != nullptr && !o->destroying()) return o;
  }
  return nullptr;
}

tw::GameObject* Player::TakeDisplay() {
  while (!spareDisplays_.empty()) {
    tw::GameObject* icon = spareDisplays_.back().Get();
    spareDisplays_.pop_back();
    if (icon == nullptr || icon->destroying()) continue;
    // Icons show in the order their weapons were taken.
    icon->transform().SetAsLastSibling();
    icon->SetActive(true);
    return icon;
  }
  tw::GameObject* canvas = weaponDisplayCanvas.Get();
  return canvas != nullptr ? tw::Templates::Instantiate(weaponDisplayPrefab, &canvas->transform()) : nullptr;
}

void Player::AddWeapon(const tw::TemplateRef& weaponPrefab) {
  const tw::Template* t = weaponPrefab.Get();
  if (t == nullptr) return;
  // A two-weapon Ult kind takes the place of the two weapons it is made of.
  WeaponData* catalogue = Catalogue();
  const WeaponKind k = catalogue != nullptr ? catalogue->KindOf(t) : WeaponKind::Nothing;
  const bool mergedUlt = catalogue != nullptr && catalogue->IsUlt(k);
  if (mergedUlt) {
    const WeaponData::Evolution e = *catalogue->GetEvolution(k);
    RemoveWeapon(e.normal1);
    RemoveWeapon(e.normal2);
    const auto& codes = DataManager::Instance().evolutionAchievementCodes;
    for (WeaponKind source : {e.normal1, e.normal2}) {
      if (auto it = codes.find(source); it != codes.end()) UnlockIdentifier(it->second);
    }
  }
  tw::GameObject* weapon = TakeShelved(t);
  if (weapon != nullptr) {
    weapon->SetActive(true);
  } else {
    weapon = tw::Templates::Instantiate(t, Holder());
    if (weapon == nullptr) return;
  }
  weapon->transform().SetLocalPosition({0, 0, 0});
  if (Weapon* made = weapon->GetComponent<Weapon>(); made != nullptr && made->kind == WeaponKind::Nothing) {
    made->kind = k;  // a behaviour that sets its own kind only does so when it starts
  }
  weapons.emplace_back(weapon);
  if (tw::GameObject* icon = TakeDisplay()) {
    weaponDisplays.emplace_back(icon);
    WeaponIcon* shown = icon->GetComponent<WeaponIcon>();
    if (const Weapon* w = weapon->GetComponent<Weapon>(); shown != nullptr && w != nullptr) {
      shown->SetWeaponAndLevel(w->kind, 1);
    }
  }
  if (!mergedUlt && weaponDisplays.size() > 3) UnlockAchievement("achievement_hold_4_weapons_at_once");
  // The weapon's damage record opens now (two-weapon Ult kinds book to their only record), and
  // the collection learns of the weapon.
  if (const Weapon* w = weapon->GetComponent<Weapon>()) {
    DataManager& dm = DataManager::Instance();
    dm.AddWeapon(w->kind, false);
    if (!w->weaponName.empty()) dm.Unlock(DataManager::WEAPON_UNLOCK, w->weaponName);
  }
}

void Player::AddWeapon(WeaponKind kind) {
  const WeaponData* catalogue = Catalogue();
  const tw::Template* t = catalogue != nullptr ? catalogue->GetPrefab(kind) : nullptr;
  if (t != nullptr) AddWeapon(tw::TemplateRef{t->name});
}

std::vector<Weapon*> Player::WeaponsOf(WeaponKind kind) const {
  std::vector<Weapon*> out;
  for (const tw::Ref<tw::GameObject>& o : weapons) {
    if (tw::GameObject* obj = o.Get(); obj != nullptr && !obj->destroying()) {
      if (Weapon* w = obj->GetComponent<Weapon>(); w != nullptr && w->kind == kind) out.push_back(w);
    }
  }
  return out;
}

void Player::WeaponLevelUp(WeaponKind kind) {
  // The weapons of the kind are walked where they are held, so that a level-up allocates nothing.
  const auto& codes = DataManager::Instance().weaponAchievementCodes;
  bool held = false;
  int n = 0;
  for (size_t i = 0; i < weapons.size(); ++i) {
    tw::GameObject* obj = weapons[i].Get();
    Weapon* w = obj != nullptr && !obj->destroying() ? obj->GetComponent<Weapon>() : nullptr;
    if (w == nullptr || w->kind != kind) continue;
    held = true;
    n = w->LevelUp();
    if (n == w->MaxLevel) {
      if (auto it = codes.find(w->weaponName); it != codes.end()) UnlockIdentifier(it->second);
    }
  }
  if (!held) return;
  for (const tw::Ref<tw::GameObject>& o : weaponDisplays) {
    WeaponIcon* icon = o ? o->GetComponent<WeaponIcon>() : nullptr;
    if (icon != nullptr && icon->kind == kind) icon->SetLevel(n);
  }
}

void Player::UpgradeWeapon(WeaponKind kind) {
  Weapon* w = nullptr;
  for (const tw::Ref<tw::GameObject>& o : weapons) {
    if (tw::GameObject* obj = o.Get(); obj != nullptr && !obj->destroying()) {
      if (Weapon* h = obj->GetComponent<Weapon>(); h != nullptr && h->kind == kind) {
        w = h;
        break;
      }
    }
  }
  if (w == nullptr) return;
  w->Upgrade();
  DataManager& dm = DataManager::Instance();
  dm.RemoveWeapon(kind, false);
  if (auto it = dm.evolutionAchievementCodes.find(kind); it != dm.evolutionAchievementCodes.end()) {
    UnlockIdentifier(it->second);
  }
  dm.AddWeapon(kind, true);
  std::string& ult = UltNameRoom();
  ult.assign(w->weaponName).append("Ult");
  dm.Unlock(DataManager::WEAPON_UNLOCK, ult);
  for (const tw::Ref<tw::GameObject>& o : weaponDisplays) {
    WeaponIcon* icon = o ? o->GetComponent<WeaponIcon>() : nullptr;
    if (icon != nullptr && icon->kind == kind) {
      icon->Upgrade();
      break;
    }
  }
}

void Player::RemoveWeapon(WeaponKind kind) {
  // Walked where they are held, so that a merge makes no list.
  const auto held = std::find_if(weapons.begin(), weapons.end(), [kind](const tw::Ref<tw::GameObject>& r) {
    const tw::GameObject* obj = r.Get();
    const Weapon* w = obj != nullptr && !obj->destroying() ? obj->GetComponent<Weapon>() : nullptr;
    return w != nullptr && w->kind == kind;
  });
  if (held == weapons.end()) return;
  Weapon* w = (*held)->GetComponent<Weapon>();
  DataManager::Instance().RemoveWeapon(kind, false);
  weapons.erase(held);
  w->SwitchOff();
  for (auto it = weaponDisplays.begin(); it != weaponDisplays.end(); ++it) {
    WeaponIcon* icon = *it ? (*it)->GetComponent<WeaponIcon>() : nullptr;
    if (icon != nullptr && icon->kind == kind) {
      tw::GameObject* shown = it->Get();
      weaponDisplays.erase(it);
      shown->SetActive(false);
      spareDisplays_.emplace_back(shown);
      break;
    }
  }
}

namespace {
/// The held weapons of `kind`, in holding order, one after another until `visit` says stop
/// (asked from the chest and the panels, so it makes no list).
template <class Visit>
void ForEachHeld(const std::vector<tw::Ref<tw::GameObject>>& weapons, WeaponKind kind, Visit visit) {
  for (const tw::Ref<tw::GameObject>& o : weapons) {
    if (tw::GameObject* obj = o.Get(); obj != nullptr && !obj->destroying()) {
      if (const Weapon* w = obj->GetComponent<Weapon>(); w != nullptr && w->kind == kind && !visit(*w)) return;
    }
  }
}
}  // namespace

bool Player::isMax(WeaponKind kind) const {
  bool max = false;
  ForEachHeld(weapons, kind, [&max](const Weapon& w) {
    max = w.level == w.MaxLevel;
    return !max;
  });
  return max;
}

int Player::CurrentLevelOf(WeaponKind kind) const {
  int level = 0;
  ForEachHeld(weapons, kind, [&level](const Weapon& w) {
    level = w.level;
    return false;
  });
  return level;
}

tw::Routine Player::AddItemWeapon(tw::Ref<tw::GameObject> weapon, float duration) {
  if (hasItemWeapon || !weapon) co_return;
  hasItemWeapon = true;
  // Held by the player before it first fires, so its first shot leaves from the player.
  weapon->transform().SetParent(Holder(), false);
  weapon->transform().SetLocalPosition({0, 0, 0});
  weapon->SetActive(true);
  weapons.emplace_back(weapon.Get());
  if (Weapon* w = weapon->GetComponent<Weapon>()) w->Activate();
  co_await tw::WaitForSeconds{duration};
  hasItemWeapon = false;
  if (tw::GameObject* obj = weapon.Get()) {
    if (Weapon* w = obj->GetComponent<Weapon>()) w->Deactivate();
    obj->SetActive(false);
    weapons.erase(std::remove_if(weapons.begin(), weapons.end(),
                                 [obj](const tw::Ref<tw::GameObject>& r) { return r.Get() == obj; }),
                  weapons.end());
  }
}
