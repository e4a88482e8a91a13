/*
 * Places a circle for each activation and, while an evolved circle has charges, drops
 * shorter-lived copies of it.
 */
#include "game/weapons/CircleLightning.h"

#include "engine/scene/GameObject.h"
#include "game/weapons/Projectile.h"

void CircleLightning::Fire() {
  if (tw::GameObject* o = ActivateProjectile(duration, this)) {
    if (upgraded) {
      if (Projectile* p = o->GetComponent<Projectile>()) p->chain = kUltChain;
    }
  }
}

void CircleLightning::ChainAction(Projectile& obj, tw::Vector2 position) {
  if (obj.chain <= 0) return;
  if (tw::GameObject* o = ActivateProjectile(duration * 0.5f, this)) {
    // Zero keeps a copy from making copies of its own, since ChainAction returns at its first
    // test.
    if (Projectile* p = o->GetComponent<Projectile>()) p->chain = 0;
    o->transform().SetPosition({position.x, position.y, 0});
  }
  obj.chain -= 1;
}
