/*
 * Turns the base flight into a hop followed by a blast. Activate schedules the explosion and the
 * return, SetDestination sets the line, Update moves along it and Explode stops the movement and
 * switches the collider on. The timers and the line's velocity both derive from `speed`, so they
 * must see the same value for the bomb to burst at its destination.
 */
#include "game/weapons/PositionProjectile.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/weapons/Weapon.h"

void PositionProjectile::Activate(float _duration, Weapon* weapon) {
  // Its hits take no part of the run's stat sheet, and it flies with its collider off.
  BeginFlight(_duration, weapon);
  DisableColllider();
  if (anim != nullptr) anim->Play("Attack", true);
  // The chain count is kept: it is what the hand-out gave it.
  if (duration > 0) {
    // A speed of 2 means landing after 0.5 s; with a lifetime of 3 s the return comes at 3.5 s.
    Invoke(&PositionProjectile::Explode, 1 / speed);
    Invoke(&Projectile::Deactivate, duration + 1 / speed);
  }
}

void PositionProjectile::SetDestination(tw::Vector2 p) {
  bouncing = true;
  // Explode hid the sprite, and a pooled object is used again.
  if (_renderer != nullptr) _renderer->SetEnabled(true);
  dest = {p.x, p.y, 0};
  activatedTime = 0;
  linePosition = transform().position();
  dx = (dest.x - linePosition.x) * speed;
  dy = (dest.y - linePosition.y) * speed;
  DisableColllider();
}

float PositionProjectile::HopHeight(float time, float s) {
  const float t = time * s * static_cast<float>(bounce);
  const float n = std::floor(t);
  const float f = t - n;
  // The parabola 4f(1 - f) peaks at 1 halfway through a hop, so the three hops reach 0.4, 0.32 and
  // 0.256.
  return 4 * amp * std::pow(elast, n) * f * (1 - f);
}

void PositionProjectile::Update() {
  const float dt = tw::Time::deltaTime;
  activatedTime += dt;
  if (!bouncing) return;
  linePosition.x += dx * dt;
  linePosition.y += dy * dt;
  // The height is added to the shown position only; stored in `linePosition` it would pile up
  // frame after frame.
  transform().SetPosition({linePosition.x, linePosition.y + HopHeight(activatedTime, speed), 0});
}

void PositionProjectile::Explode() {
  PlayProjectileClip();
  if (_renderer != nullptr) _renderer->SetEnabled(false);
  if (tw::ParticleSystem* ps = afterParticle.Get()) {
    ps->duration = duration;
    ps->Play();
  }
  EnableCollider();
  bouncing = false;
  if (colliderDuration > 0) Invoke(&Projectile::ResetCollider, colliderDuration);
  if (chain >= 1) {
    if (Weapon* w = manager.Get()) w->ChainAction(*this, {0, 0});
  }
}
