#include "game/weapons/SickleWeapon.h"

#include "engine/scene/GameObject.h"
#include "game/weapons/CircularProjectile.h"
#include "game/weapons/WeaponAudioClip.h"

tw::Routine SickleWeapon::Volley() {
  if (WeaponAudioClip* clip = audioClip()) clip->PlayCoolTimeClip(upgraded);
  // The number and the lifetime are read afresh at every blade: a level-up in the middle of a
  // volley shows at once.
  for (int i = 0; i < projectileNumber; ++i) {
    if (tw::GameObject* o = ActivateProjectile(duration, this)) {
      if (auto* c = o->GetComponent<CircularProjectile>()) c->SetDirection(WeaponRun::Facing());
    }
    co_await tw::WaitForSeconds{projectileNumber > 0 ? duration / static_cast<float>(projectileNumber) : 0.0f};
  }
}
