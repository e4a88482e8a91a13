/*
 * Decides whether a weapon may evolve, by joining the player's maxed weapons and owned relics with
 * the Evolution entry that WeaponData holds for the kind asked about. CanUpgradeWeapon insists on
 * a relic, while CanUpgradeToThis needs two maxed weapons.
 */
#include "game/run/GameManager.h"
#include "game/weapons/WeaponData.h"

bool GameManager::hasRelic(RelicKind kind) const {
  for (const tw::Ref<Relic>& r : relicsOwned) {
    if (const Relic* relic = r.Get(); relic != nullptr && relic->kind == kind) return true;
  }
  return false;
}

bool GameManager::CanUpgradeWeapon(WeaponKind kind) const {
  const Player* p = player.Get();
  const WeaponData* data = WeaponData::instance();
  if (p == nullptr || data == nullptr || !p->isMax(kind)) return false;
  const WeaponData::Evolution* e = data->GetEvolution(kind);
  return e != nullptr && e->relic != RelicKind::Nothing && hasRelic(e->relic);
}

bool GameManager::CanUpgradeToThis(WeaponKind kind) const {
  const Player* p = player.Get();
  const WeaponData* data = WeaponData::instance();
  if (p == nullptr || data == nullptr) return false;
  const WeaponData::Evolution* e = data->GetEvolution(kind);
  if (e == nullptr || e->normal1 == WeaponKind::Nothing || e->normal2 == WeaponKind::Nothing) return false;
  // A relic of Nothing passes here, but makes CanUpgradeWeapon return false.
  return p->isMax(e->normal1) && p->isMax(e->normal2) && (e->relic == RelicKind::Nothing || hasRelic(e->relic));
}
