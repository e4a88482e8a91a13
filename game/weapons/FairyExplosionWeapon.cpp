#include "game/weapons/FairyExplosionWeapon.h"

#include <cmath>
#include <numbers>

#include "engine/scene/GameObject.h"
#include "game/weapons/WeaponAudioClip.h"

tw::Routine FairyExplosionWeapon::Lap() {
  angle = 0;
  // The ring is spaced by the count the hand-outs will use, also on the first lap and on the
  // first lap after the count has grown.
  projectileNumber = originProjectileNumber + WeaponRun::Factors().projectileNumber;
  for (int i = 0; i < projectileNumber; ++i) {
    angle += 2 * std::numbers::pi_v<float> / static_cast<float>(projectileNumber);
    if (WeaponAudioClip* clip = audioClip()) clip->PlayProjectileClip(upgraded);
    if (tw::GameObject* o = ActivateProjectile(duration, this)) {
      // The weapon rides on the player's holder: its position is the player's.
      const tw::Vector3 player = transform().position();
      o->transform().SetPosition({player.x + range * std::cos(angle), player.y + range * std::sin(angle), 0});
    }
    co_await tw::WaitForSeconds{cool / static_cast<float>(projectileNumber)};
  }
}
