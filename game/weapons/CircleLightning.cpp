/*
 * Drops a circle per cool-down and, once evolved, lets it copy itself onto enemies. Activate hands
 * out the charges, and ChainAction spends them on the circle that touched, not on the copy.
 */
#include "game/weapons/CircleLightning.h"

#include "engine/scene/GameObject.h"
#include "game/weapons/Projectile.h"

void CircleLightning::Start() {
  kind = WeaponKind::CircleLightning;
  InitializeSpawnPool(kPoolSize);
  Invoke(&Weapon::Activate, 0.5f);
}

void CircleLightning::Activate() {
  if (tw::GameObject* o = ActivateProjectile(duration, this)) {
    if (upgraded) {
      if (Projectile* p = o->GetComponent<Projectile>()) p->chain = kUltChain;
    }
  }
  if (duration > 0) Invoke(&Weapon::Activate, cool);
}

void CircleLightning::Deactivate() { CancelInvoke(&Weapon::Activate); }

void CircleLightning::ChainAction(Projectile& obj, tw::Vector2 position) {
  if (obj.chain <= 0) return;
  if (tw::GameObject* o = ActivateProjectile(duration * 0.5f, this)) {
    // Copies share the pool with charged circles, so the count is set to 0 outright; the test at
    // the top then stops them from chaining.
    if (Projectile* p = o->GetComponent<Projectile>()) p->chain = 0;
    o->transform().SetPosition({position.x, position.y, 0});
  }
  // The charge is spent even when the pool gave no circle.
  obj.chain -= 1;
}

int CircleLightning::LevelUp() {
  level += 1;
  // By level 7 the steps add up to 0.6 area, 12 damage and -0.6 cool time.
  switch (level) {
    case 2:
      AreaUpdate(0.2f);
      DamageUpdate(3);
      break;
    case 3:
      AreaUpdate(0.1f);
      ActivateCoolTimeUpdate(-0.2f);
      break;
    case 5:
      DamageUpdate(3);
      ActivateCoolTimeUpdate(-0.2f);
      break;
    case 4:
    case 6:
      AreaUpdate(0.1f);
      DamageUpdate(3);
      break;
    case 7:
      AreaUpdate(0.1f);
      ActivateCoolTimeUpdate(-0.2f);
      break;
    default:
      break;
  }
  return level;
}
