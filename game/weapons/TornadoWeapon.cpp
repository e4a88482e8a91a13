/*
 * Raises the tornadoes of an activation one by one and has an evolved one shed two smaller ones,
 * all handed out by ActivateProjectile.
 */
#include "game/weapons/TornadoWeapon.h"

#include <cmath>
#include <numbers>

#include "engine/scene/GameObject.h"
#include "game/weapons/DirectionalProjectile.h"

tw::Routine TornadoWeapon::Raise() {
  for (int i = 0; i < projectileNumber; ++i) {
    if (tw::GameObject* o = ActivateProjectile(duration, this)) {
      if (auto* d = o->GetComponent<DirectionalProjectile>()) {
        if (upgraded) d->chain = 1;
        d->SetDelay(1);
      }
    }
    // ActivateProjectile has just refreshed both numbers, even on an empty pool: with `cool` 3 and
    // 3 tornadoes the gap is 0.5 s.
    co_await tw::WaitForSeconds{cool / static_cast<float>(projectileNumber) * 0.5f};
  }
}

void TornadoWeapon::ChainAction(Projectile& obj, tw::Vector2) {
  const auto* parent = dynamic_cast<const DirectionalProjectile*>(&obj);
  if (parent == nullptr) return;
  const float a = std::atan2(parent->dy, parent->dx);
  const tw::Vector3 from = parent->transform().position();
  const float scale = WeaponRun::Factors().projectileSize * area * 0.5f;
  for (int k = 0; k < 2; ++k) {
    tw::GameObject* o = ActivateProjectile(duration, this);
    if (o == nullptr) continue;
    o->transform().SetPosition(from);
    o->transform().SetLocalScale({scale, scale, scale});
    if (auto* d = o->GetComponent<DirectionalProjectile>()) {
      // The hand-out set the chain from the projectile's own base value; 0 keeps the offspring
      // from splitting again.
      d->chain = 0;
      // For a path along +x, `a` is 0 and the two angles are -90 and +90 degrees.
      d->SetDirection(a - std::numbers::pi_v<float> / 2 + static_cast<float>(k) * std::numbers::pi_v<float>);
    }
  }
}
