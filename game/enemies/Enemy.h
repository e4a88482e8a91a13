#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/schedule/Routine.h"
#include "engine/scene/Settings.h"

namespace tw {
class Animator;
class CircleCollider;
class GameObject;
class SpriteRenderer;
}  // namespace tw

class EnemyRun;

/// One enemy of the run. Every enemy on screen is one of the run's 600 pooled objects made from
/// the generic enemy template; at each spawn it takes on the look and numbers of a named enemy
/// template ("Undead102", ...) with SetData and is made ready with DataReset. The run driver
/// moves it (GameManager::MoveEnemies). It takes damage when a projectile (tag "Weapon")
/// touches it, hurts the player's contact collider (tag "Player") on contact, and dissolves for
/// 1.2 s of game time when its health is gone before it returns to the pool.
///
/// On a named template the public fields are that enemy's numbers: MaxHP is the base health of
/// a normal enemy, BossHPCoeffi the health per player level of a boss.
class Enemy : public tw::Component {
 public:
  float speed = 1;
  float MaxHP = 50;
  float HP = 50;
  float BossHPCoeffi = 50;
  bool isBoss = false;
  float EXP = 1;
  int attack = 1;
  float knuckBackResist = 0;
  float knuckBackTime = 0.2f;
  float knuckBackSpeed = 5;
  /// Fixed point to walk to; (0, 0, 0) chases the player.
  tw::Vector3 destination;
  bool isDying = false;
  bool isKnuckBacking = false;
  float KnuckBackNow = 0;
  TW_SETTINGS(speed, MaxHP, HP, BossHPCoeffi, isBoss, EXP, attack, knuckBackResist, knuckBackTime, knuckBackSpeed,
              destination, isDying, isKnuckBacking, KnuckBackNow)

  /// Boss outline width on the sprite material.
  static constexpr float kBossOutline = 0.005f;
  /// "_Glow" while flashing after a hit, and how long the flash lasts.
  static constexpr float kHitGlow = 3;
  static constexpr float kFlashTime = 0.2f;

  /// Takes on a named template (an object with an Enemy, a SpriteRenderer, an Animator and a
  /// CircleCollider): its look, collider and scale, and its numbers scaled to the player's level
  /// at the moment of spawning and to the run's enemy factors.
  void SetData(const tw::GameObject& prefab, bool isBoss, int playerLevel);
  /// Makes a freshly spawned enemy ready: full health, collider on, no glow, no dissolve.
  void DataReset();
  void KnuckBackEnd();
  void ToOriginalColor();

  /// Whether the enemy walks towards `destination` instead of the player.
  bool HasDestination() const { return destination.SqrMagnitude() >= 1e-10f; }

  tw::SpriteRenderer* sprite() const { return sprite_; }
  tw::CircleCollider* collider() const { return collider_; }
  /// The name of the template this enemy last took on ("Undead102"), or empty before any.
  const std::string& kindName() const;

 protected:
  void Awake() override;
  void OnTriggerEnter(tw::CircleCollider& other) override;

 private:
  void HitByProjectile(tw::CircleCollider& other, EnemyRun* run);
  void TouchPlayer(tw::CircleCollider& other);
  /// The dying routine: experience at once, collider off, 12 dissolve steps of 0.1 s, then back
  /// to the pool.
  tw::Routine Disappear();
  void FindParts();

  tw::SpriteRenderer* sprite_ = nullptr;
  tw::Animator* animator_ = nullptr;
  tw::CircleCollider* collider_ = nullptr;
  /// The dying routine has started (the spawn clears it).
  bool dissolving_ = false;
  /// The template's name, kept by the run for as long as its enemies live.
  const std::string* kindName_ = nullptr;
};
