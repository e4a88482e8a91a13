/*
 * Runs a weapon's firing cycle and moves projectiles between two idle pools and the list of those
 * in flight. Start schedules the first Activate, which calls Fire and then schedules itself again;
 * shots leave through ActivateProjectile and come back through DeactivateProjectile. The pools
 * must be built before a hand-out, by PreparePools or SetUp, whichever comes first.
 * ActivateProjectile combines the base cool-down, count, scale and speed with the run's factors,
 * so a level-up in these shows from the next hand-out.
 */
#include "game/weapons/Weapon.h"

#include <algorithm>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/weapons/Projectile.h"
#include "game/settings/GameSettings.h"
#include "game/weapons/WeaponAudioClip.h"

namespace {
void RemoveFrom(std::vector<tw::Ref<tw::GameObject>>& list, const tw::GameObject* obj) {
  const auto it = std::find_if(list.begin(), list.end(), [obj](const tw::Ref<tw::GameObject>& r) { return r == obj; });
  if (it != list.end()) list.erase(it);
}
bool Contains(const std::vector<tw::Ref<tw::GameObject>>& list, const tw::GameObject* obj) {
  return std::any_of(list.begin(), list.end(), [obj](const tw::Ref<tw::GameObject>& r) { return r == obj; });
}
}  // namespace

void Weapon::ReadSettings(tw::SettingsReader& r) {
  NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(
      TW_SETTINGS_FIELD, MaxLevel, weaponName, weaponIcon, weaponIconUpgraded, normalProjectilePrefab,
      ultProjectilePrefab, upgraded, level, knuckBack, size, originCool, cool, duration, area, originProjectileNumber,
      projectileNumber, penetrateAdjust, projectileSpeed, damageAdjust, isProjectileFollowCharacter, kind,
      upgradeDescription, ultDescription, levelTable))
  if (levelTable.TopLevel() > MaxLevel) {
    // Only the table is dropped; the other settings just read stay in force.
    r.Error("levelTable: level " + std::to_string(levelTable.TopLevel()) + " is beyond MaxLevel " +
            std::to_string(MaxLevel) + "; the table is refused and levels only count");
    levelTable = {};
  }
}

void Weapon::SetUp() {
  if (cycle_.ownKind != WeaponKind::Nothing) kind = cycle_.ownKind;
  InitializeSpawnPool(cycle_.poolSize);
}

void Weapon::Awake() {
  if (cycle_.poolSize > 0 && !cycle_.setUpAtStart) SetUp();
}

void Weapon::Start() {
  if (cycle_.poolSize <= 0) return;
  // Set up before the first Activate is scheduled, so that its Fire finds filled pools.
  if (cycle_.setUpAtStart) SetUp();
  Invoke(&Weapon::Activate, cycle_.firstAfterCool ? cool : kFirstDelay);
}

void Weapon::Activate() {
  // Fire comes first because its hand-outs recompute `cool`, which then times the next activation.
  // With a base of 3 s and a factor of 0.8 the next one comes after 2.4 s.
  Fire();
  if (duration > 0) Invoke(&Weapon::Activate, cool);
}

void Weapon::Deactivate() { CancelInvoke(&Weapon::Activate); }

void Weapon::Fire() { ActivateProjectile(duration, this); }

WeaponAudioClip* Weapon::audioClip() const {
  // The flag, not the pointer, marks the search as done, so a weapon without sounds is not
  // searched again at every call. A component added after the first call is not found.
  if (!audioLooked_) {
    audio_ = gameObject().GetComponent<WeaponAudioClip>();
    audioLooked_ = true;
  }
  return audio_;
}

void Weapon::InitializeSpawnPool(int n) {
  if (poolsBuilt_) return;
  poolsBuilt_ = true;
  projectiles.clear();
  normalSpawnPool.clear();
  ultSpawnPool.clear();
  // Room for both pools at once: after evolving, normal and Ult shots can be out together.
  projectiles.reserve(static_cast<size_t>(2 * n));
  normalSpawnPool.reserve(static_cast<size_t>(n));
  ultSpawnPool.reserve(static_cast<size_t>(n));
  // A weapon still switched off has its projectiles made awake at the top of the world and then
  // put under it, just as an active weapon's wake as they are made under it.
  tw::Transform* home = &transform();
  const bool asleep = !gameObject().activeInHierarchy();
  const auto make = [this, home, asleep](const tw::TemplateRef& prefab, std::vector<tw::Ref<tw::GameObject>>& pool) {
    tw::GameObject* o = tw::Templates::Instantiate(prefab, asleep ? nullptr : home);
    // A template that yields no object only leaves its pool one shorter.
    if (o == nullptr) return;
    o->SetActive(false);
    if (asleep) o->transform().SetParent(home, false);
    pool.emplace_back(o);
    CollectOutlinable(o);
  };
  for (int i = 0; i < n; ++i) {
    make(normalProjectilePrefab, normalSpawnPool);
    make(ultProjectilePrefab, ultSpawnPool);
  }
  // Fresh sprites in `outlinable_` carry no outline, so the remembered state has to be false for
  // ShowOutlines to reach them when the setting is on.
  outlined_ = false;
  ShowOutlines();
}

void Weapon::SwitchOff() {
  // Deactivate is virtual and lets a behaviour stop its own cycle; CancelInvoke then ends whatever
  // other calls are scheduled.
  Deactivate();
  CancelInvoke();
  // Shots still out end as those of a weapon that is gone: they book no damage to its record
  // and go back to no pool.
  for (const tw::Ref<tw::GameObject>& ref : projectiles) {
    // The managers are cleared before the list is, since the list is the only way here to reach
    // the shots in flight.
    if (tw::GameObject* o = ref.Get()) {
      if (Projectile* p = o->GetComponent<Projectile>()) p->manager.Reset();
    }
  }
  projectiles.clear();
  gameObject().SetActive(false);
}

void Weapon::CollectOutlinable(tw::GameObject* projectile) {
  std::vector<tw::SpriteRenderer*> found;
  projectile->GetComponentsInChildren<tw::SpriteRenderer>(found, true);
  for (tw::SpriteRenderer* r : found) {
    // Sprites that come with an outline are left out, so that switching the setting off does not
    // strip theirs.
    if (!r->material.outline) outlinable_.emplace_back(r);
  }
}

void Weapon::ShowOutlines() {
  const bool want = GameSettings::Current().projectileOutline;
  // Called at every hand-out, so this return keeps the usual case cheap, and a changed setting
  // takes effect with the next shot.
  if (want == outlined_) return;
  outlined_ = want;
  for (const tw::Ref<tw::SpriteRenderer>& ref : outlinable_) {
    tw::SpriteRenderer* r = ref.Get();
    if (r == nullptr) continue;
    r->material.outline = want;
    r->material.outlineColor = {0.06f, 0.04f, 0.1f, 1.0f};
    r->material.outlineWidth = 0;  // one art pixel
  }
}

tw::GameObject* Weapon::ActivateProjectile(float _duration, Weapon* manager) {
  const WeaponFactors run = WeaponRun::Factors();
  const float coolAdjust = run.coolAdjust;
  const int statNumber = run.projectileNumber;
  const float statSize = run.projectileSize;
  const float statSpeed = run.projectileSpeed;
  const float statDuration = run.projectileDuration;

  // Worked out from the base values each time, so the run's factors never pile up over repeated
  // hand-outs. It comes before the pool is looked at, because callers time their volleys by these
  // numbers even when no projectile is free.
  cool = originCool * coolAdjust;
  projectileNumber = originProjectileNumber + statNumber;

  ShowOutlines();
  std::vector<tw::Ref<tw::GameObject>>& pool = upgraded ? ultSpawnPool : normalSpawnPool;
  tw::GameObject* obj = nullptr;
  // The object found stays at the front of the pool; the erase after its activation takes it off.
  while (!pool.empty() && obj == nullptr) {
    obj = pool.front().Get();
    if (obj == nullptr) pool.erase(pool.begin());  // gone with its scene; never handed out again
  }
  if (obj == nullptr) return nullptr;
  Projectile* p = obj->GetComponent<Projectile>();

  tw::Transform& t = obj->transform();
  // Parented first, so that local position zero means the weapon's own place. Detaching waits
  // until the end for the same reason: without a parent, zero would be the world's origin.
  t.SetParent(&transform(), false);
  t.SetLocalPosition({0, 0, 0});
  const float scale = statSize * area;
  t.SetLocalScale({scale, scale, scale});
  obj->SetActive(true);
  if (p != nullptr) {
    int pen = p->originPenetrate;
    if (pen != 0) pen += penetrateAdjust;  // 0 is unlimited and stays so
    p->penetrate = pen;
    // Pooled objects are reused, so chain, penetration and speed are reset from the projectile's
    // own base values, or the last flight's leftovers would carry over.
    p->chain = p->originChain;
    p->speed = p->originSpeed * statSpeed * projectileSpeed;
    p->Activate(statDuration * _duration, manager);
  }
  pool.erase(pool.begin());
  projectiles.emplace_back(obj);
  if (!isProjectileFollowCharacter) t.SetParent(nullptr, true);
  return obj;
}

void Weapon::DeactivateProjectile(tw::GameObject* obj) {
  if (obj == nullptr) return;
  RemoveFrom(projectiles, obj);
  obj->transform().SetParent(&transform(), true);
  const Projectile* p = obj->GetComponent<Projectile>();
  // The projectile's form decides, not the weapon's: a normal shot that ends after the weapon has
  // evolved goes back among the normal ones and is not handed out as an Ult. An object without a
  // Projectile counts as normal.
  std::vector<tw::Ref<tw::GameObject>>& pool = p != nullptr && p->upgraded ? ultSpawnPool : normalSpawnPool;
  // A second return of the same object must not list it twice, or one projectile would be handed
  // out for two shots.
  if (!Contains(pool, obj)) pool.emplace_back(obj);
}

void Weapon::DeactivateProjectile(Projectile* obj) {
  if (obj != nullptr) DeactivateProjectile(&obj->gameObject());
}

void Weapon::ChainAction(Projectile&, tw::Vector2) {}

int Weapon::LevelUp() {
  // Raised before the table is applied, so the first level-up, from 1, applies the row for level
  // 2.
  level += 1;
  levelTable.Apply(*this, level);
  return level;
}

void Weapon::Upgrade() {
  // Returned to the pool, they keep flying and end on their own timers.
  for (size_t i = projectiles.size(); i-- > 0;) {
    if (i < projectiles.size()) DeactivateProjectile(projectiles[i].Get());
  }
  upgraded = true;
}

void Weapon::AreaUpdate(float delta) { area += delta; }
void Weapon::DamageUpdate(float delta) { damageAdjust += delta; }
// Changes the base count, not `projectileNumber`, which the next hand-out would overwrite.
void Weapon::ProjectileNumberUpdate(int delta) { originProjectileNumber += delta; }
// Changes the base for the same reason; a negative delta fires faster, so 3 s with -0.5 becomes
// 2.5 s before the run's factor.
void Weapon::ActivateCoolTimeUpdate(float delta) { originCool += delta; }
void Weapon::ProjectileCoolTimeUpdate() {}
void Weapon::PenetrationUpdate(int delta) { penetrateAdjust += delta; }
void Weapon::ProjectileDurationAdjust(float delta) { duration += delta; }
void Weapon::CriticalUpdate() {}
void Weapon::ProjectileSpeedUpdate(float delta) { projectileSpeed += delta; }

void Weapon::OnDestroy() { CancelInvoke(); }
