#include "game/weapons/Whip2.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "game/weapons/WeaponAudioClip.h"

void Whip2::Fire() {
  angle += kTurnDegrees;
  if (WeaponAudioClip* clip = audioClip()) clip->PlayCoolTimeClip(upgraded);
  if (tw::GameObject* o = ActivateProjectile(duration, this)) {
    tw::Transform& t = o->transform();
    // Kept within one turn so a long run never loses precision.
    t.SetLocalRotation(std::fmod(t.localRotation() + kTurnDegrees, 360.0f));
  }
}
