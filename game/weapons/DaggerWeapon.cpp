/*
 * Throws a volley of daggers at once, ahead and from three on also behind, each starting at a
 * random offset scaled by area.
 */
#include "game/weapons/DaggerWeapon.h"

#include <numbers>

#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "game/weapons/DirectionalProjectile.h"

void DaggerWeapon::Fire() {
  // The count as the last hand-out left it; the throws themselves refresh it for next time.
  const int n = projectileNumber;
  const tw::Vector2 facing = WeaponRun::Facing();
  if (n >= 0) {
    // The two loops together throw n daggers for n of 1 or more: 3 gives two ahead and one behind,
    // 4 gives three and one, 5 gives three and two. An n of 0 still throws one ahead.
    for (int i = 0; i < (n + 2) / 2; ++i) Throw(facing);
  }
  if (n >= 3) {
    for (int i = 0; i < (n - 1) / 2; ++i) Throw({-facing.x, -facing.y});
  }
}

void DaggerWeapon::Throw(tw::Vector2 direction) {
  tw::GameObject* o = ActivateProjectile(duration, this);
  if (o == nullptr) return;
  const tw::Vector3 p = o->transform().localPosition();
  o->transform().SetLocalPosition(
      {p.x + tw::Random::Range(-1.0f, 1.0f) * area, p.y + tw::Random::Range(-1.0f, 1.0f) * area, p.z});
  if (auto* d = o->GetComponent<DirectionalProjectile>()) {
    const float a = d->SetDirection(direction, 0);
    // SetDirection returns radians, while the rotation is set in degrees.
    o->transform().SetLocalRotation(a * 180.0f / std::numbers::pi_v<float>);
  }
}
