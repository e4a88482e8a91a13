/*
 * Runs the life of a pooled projectile through scheduled calls. Activate readies the flight and
 * schedules its end and the collider resets; HitEnemy may end it sooner. Both ends go through
 * Deactivate, which leaves the return to the pool to Deactivate2. As objects are reused, pending
 * calls are cancelled at both ends of a flight.
 */
#include "game/weapons/Projectile.h"

#include "engine/physics/CircleCollider.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponAudioClip.h"
#include "game/weapons/WeaponRun.h"

namespace {
template <class T>
T* OwnOrInChildren(const tw::GameObject& o) {
  if (T* t = o.GetComponent<T>()) return t;
  if (o.transform().childCount() == 0) return nullptr;
  return o.GetComponentInChildren<T>(true);
}
}  // namespace

tw::Vector3 Projectile::PlayerPosition() { return WeaponRun::PlayerPosition(); }

void Projectile::Initialize() {
  speed = originSpeed;
  anim = OwnOrInChildren<tw::Animator>(gameObject());
  _collider = OwnOrInChildren<tw::CircleCollider>(gameObject());
  _renderer = OwnOrInChildren<tw::SpriteRenderer>(gameObject());
  initialized = true;
}

void Projectile::BeginFlight(float _duration, Weapon* weapon) {
  // A call left from an earlier flight could otherwise end this one early.
  CancelInvoke();
  if (!initialized) {
    // Initialising resets the speed; keep the one the hand-out just set.
    const float handedOut = speed;
    Initialize();
    speed = handedOut;
  }
  manager = weapon;
  duration = _duration;
  currentPenetrate = penetrate;
  activated = true;
}

void Projectile::Activate(float _duration, Weapon* weapon) {
  BeginFlight(_duration, weapon);
  // 0 means unlimited, and adding the adjustment would turn it into a finite count. With 2 and an
  // adjustment of 1, three hits are allowed.
  if (penetrate != 0) {
    currentPenetrate += WeaponRun::Factors().penetrateAdjust;
  }
  // Clears what the hand-out set, so HitEnemy starts no chain reaction unless `chain` is raised
  // after activation.
  chain = 0;
  EnableCollider();
  if (anim != nullptr) {
    // A lifetime of 2 s gives half speed, which stretches a clip one second long to fit.
    anim->speed = animationFollowDuration && duration > 0 ? 1 / duration : 1;
    anim->Play("Attack", true);
  }
  if (duration > 0) Invoke(&Projectile::Deactivate, duration);
  if (colliderDuration > 0) Invoke(&Projectile::ResetCollider, colliderDuration);
}

void Projectile::Deactivate() {
  activated = false;
  Invoke(&Projectile::Deactivate2, 0);
}

void Projectile::Deactivate2() {
  CancelInvoke();
  if (Weapon* w = manager.Get()) w->DeactivateProjectile(this);
  gameObject().SetActive(false);
}

void Projectile::ResetCollider() {
  DisableColllider();
  // Switching on is deferred so that the collider really spends time off; doing both at once would
  // leave no gap between contacts.
  Invoke(&Projectile::EnableCollider, 0);
  // Schedules itself again without end; the CancelInvoke in Deactivate2 or BeginFlight stops it.
  Invoke(&Projectile::ResetCollider, colliderDuration);
}

void Projectile::EnableCollider() {
  if (_collider != nullptr) _collider->SetEnabled(true);
}

void Projectile::DisableColllider() {
  if (_collider != nullptr) _collider->SetEnabled(false);
}

void Projectile::HitEnemy(tw::GameObject& enemy) {
  // A count of 0 skips this block, so unlimited projectiles are never used up.
  if (currentPenetrate >= 1) {
    currentPenetrate -= 1;
    if (currentPenetrate == 0) {
      // Deactivate takes effect later, so further hits may still arrive; left at 0, the count
      // would read as unlimited.
      currentPenetrate = penetrate;
      Deactivate();
    }
  }
  if (chain >= 1) {
    if (Weapon* w = manager.Get()) {
      const tw::Vector3 at = enemy.transform().position();
      w->ChainAction(*this, {at.x, at.y});
    }
  }
}

void Projectile::PlayProjectileClip() {
  const Weapon* w = manager.Get();
  if (w == nullptr) return;
  if (WeaponAudioClip* clip = w->audioClip()) clip->PlayProjectileClip(w->upgraded);
}
