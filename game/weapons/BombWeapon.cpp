/*
 * Lobs bombs one by one from a coroutine, each aimed at the nearest-enemy point of that moment,
 * and keeps an evolved bomb's chain going from the spot of its blast.
 */
#include "game/weapons/BombWeapon.h"

#include <cmath>
#include <numbers>

#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "game/weapons/PositionProjectile.h"

tw::Routine BombWeapon::Lob() {
  for (int i = 0; i < projectileNumber; ++i) {
    tw::GameObject* o = ActivateProjectile(duration, this);
    const tw::Vector2 closest = WeaponRun::ClosestPoint();
    // A point of exactly (0, 0) counts as no target, so the bomb gets neither a destination nor a
    // chain.
    if (o != nullptr && (closest.x != 0 || closest.y != 0)) {
      if (auto* bomb = o->GetComponent<PositionProjectile>()) {
        bomb->SetDestination(closest);
        if (upgraded) bomb->chain = 2;
      }
    }
    // projectileNumber is read again on each pass, so a change during an activation alters both
    // the count and the spacing.
    co_await tw::WaitForSeconds{cool / static_cast<float>(projectileNumber)};
  }
}

void BombWeapon::ChainAction(Projectile& obj, tw::Vector2) {
  tw::GameObject* o = ActivateProjectile(duration, this);
  if (o == nullptr) return;
  const tw::Vector3 from = obj.transform().position();
  o->transform().SetPosition(from);
  const float a = tw::Random::Range(0.0f, 2 * std::numbers::pi_v<float>);
  if (auto* bomb = o->GetComponent<PositionProjectile>()) {
    bomb->SetDestination({from.x + 2 * std::cos(a), from.y + 2 * std::sin(a)});
    // Counting down ends the chain: the first bomb carries 2, its followers 1 and 0.
    bomb->chain = obj.chain - 1;
  }
}
