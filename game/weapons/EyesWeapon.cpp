/*
 * Hands out one set of circling projectiles from a coroutine, all given the facing read before the
 * first one leaves.
 */
#include "game/weapons/EyesWeapon.h"

#include "engine/scene/GameObject.h"
#include "game/weapons/CircularProjectile.h"

tw::Routine EyesWeapon::Orbit() {
  const tw::Vector2 facing = WeaponRun::Facing();
  for (int i = 0; i < projectileNumber; ++i) {
    if (tw::GameObject* o = ActivateProjectile(duration, this)) {
      o->transform().SetLocalPosition({0, 0, 0});
      if (auto* c = o->GetComponent<CircularProjectile>()) {
        c->angularTransform = true;
        c->SetDirection(facing);
      }
    }
    // A lifetime of 6 s and 3 eyes give gaps of 2 s.
    co_await tw::WaitForSeconds{projectileNumber > 0 ? duration / static_cast<float>(projectileNumber) : 0.0f};
  }
}

void EyesWeapon::Upgrade() {
  Weapon::Upgrade();
  duration = 2 * duration;
  // Takes the already doubled lifetime: 3 s becomes 6 s for both.
  originCool = duration;
}
