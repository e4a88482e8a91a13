#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"

namespace tw {
class Animator;
class CircleCollider;
class SpriteRenderer;
}  // namespace tw

class Weapon;

/// Anything a weapon puts into the world that hurts enemies, on a pooled object its weapon owns.
/// The enemy applies the damage on contact (it reads damageMin, damageMax and manager) and then
/// calls HitEnemy, which counts penetration and passes chain reactions to the weapon. A
/// projectile lives `duration` seconds from its activation; ending it takes effect at the next
/// frame, when it goes back to its weapon's pool. Movement classes derive from it; a template
/// with the plain class stays where its weapon puts it.
class Projectile : public tw::Component {
 public:
  /// True on Ult projectile templates: decides the pool a returned projectile goes to.
  bool upgraded = false;
  /// Damage roll: from damageMin up to but excluding damageMax.
  int damageMin = 5;
  int damageMax = 10;
  bool activated = false;
  /// Lifetime of the current flight, set at activation.
  float duration = 2;
  /// The weapon that handed it out.
  tw::Ref<Weapon> manager;
  float originSpeed = 10;
  float speed = 10;
  /// Above 0: every this many seconds the collider is switched off and on again, so enemies still
  /// inside are hit again.
  float colliderDuration = 0;
  /// Hits before it vanishes; 0 is unlimited.
  int originPenetrate = 1;
  int penetrate = 1;
  int originChain = 0;
  int chain = 0;
  int currentPenetrate = 1;
  /// The "Attack" animation is stretched over the whole lifetime.
  bool animationFollowDuration = false;
  bool initialized = false;
  TW_SETTINGS(upgraded, damageMin, damageMax, duration, originSpeed, speed, colliderDuration, originPenetrate,
              penetrate, originChain, chain, animationFollowDuration)

  /// Starts a flight of `_duration` seconds for `manager`. Called by the weapon's hand-out after
  /// it has placed, scaled and activated the object and set penetrate, chain and speed.
  virtual void Activate(float _duration, Weapon* manager);
  /// Ends the flight: the projectile still hurts until the next frame, then returns to its pool.
  virtual void Deactivate();
  /// Bookkeeping of one hit (after the enemy has taken the damage).
  virtual void HitEnemy(tw::GameObject& enemy);

  /// Finds the animator, collider and renderer (own, else the first among the children).
  void Initialize();
  void Deactivate2();
  void ResetCollider();
  void EnableCollider();
  void DisableColllider();

  tw::CircleCollider* collider() const { return _collider; }
  tw::Animator* animator() const { return anim; }
  tw::SpriteRenderer* spriteRenderer() const { return _renderer; }

 protected:
  void Awake() override { Initialize(); }
  /// What every flight starts with: stale scheduled calls cancelled, initialised if not yet (the
  /// hand-out's speed kept), the weapon and lifetime taken, the hits counted from `penetrate`,
  /// and activated.
  void BeginFlight(float _duration, Weapon* manager);
  /// The player's world position (the holder's), or the origin outside a run.
  static tw::Vector3 PlayerPosition();
  /// Plays the weapon's projectile clip of the current form, if it has one.
  void PlayProjectileClip();

  tw::CircleCollider* _collider = nullptr;
  tw::Animator* anim = nullptr;
  tw::SpriteRenderer* _renderer = nullptr;
};
