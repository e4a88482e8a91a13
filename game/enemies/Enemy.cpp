/*
 * Carries a pooled enemy through spawn, hits and death. SetData copies a template's look and
 * numbers, then DataReset clears what the previous life left behind. From there trigger contacts
 * drive it: a projectile takes health and may start the Disappear coroutine, while the player's
 * collider loses the player health. The run is reached through EnemyRun::Current, and without one
 * the factors are neutral and the reports to it are skipped.
 */
#include "game/enemies/Enemy.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/feedback/DamageNumber.h"
#include "game/feedback/DamagePool.h"
#include "game/feedback/EffectManager.h"
#include "game/enemies/EnemyRun.h"
#include "game/feedback/HitSoundClips.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/Weapon.h"

namespace {
EnemyRun* Run() { return EnemyRun::Current(); }

// The run's enemy and hit factors; neutral when no run is going (an enemy made on its own).
EnemyFactors FactorsOf(const EnemyRun* run) { return run != nullptr ? run->FactorsForEnemies() : EnemyFactors{}; }
}  // namespace

void Enemy::Awake() { FindParts(); }

// Looks up just the parts that are still null, so SetData and DataReset can call it again at
// little cost and also work before Awake has run. A part the object lacks stays null, which is why
// its users test for it.
void Enemy::FindParts() {
  if (sprite_ == nullptr) sprite_ = gameObject().GetComponent<tw::SpriteRenderer>();
  if (animator_ == nullptr) animator_ = gameObject().GetComponent<tw::Animator>();
  if (collider_ == nullptr) collider_ = gameObject().GetComponent<tw::CircleCollider>();
}

void Enemy::SetData(const tw::GameObject& prefab, bool boss, int playerLevel) {
  FindParts();
  const Enemy* t = prefab.GetComponent<Enemy>();
  if (t == nullptr) {
    tw::LogError("Enemy: template " + prefab.name() + " has no Enemy");
    return;
  }
  // This points at the template's own string, not a copy, so the template must outlive the enemy's
  // use of kindName.
  kindName_ = &prefab.name();
  const EnemyFactors f = FactorsOf(Run());

  // Look.
  if (sprite_ != nullptr) {
    if (const auto* s = prefab.GetComponent<tw::SpriteRenderer>()) sprite_->sprite = s->sprite;
  }
  if (animator_ != nullptr) {
    if (const auto* a = prefab.GetComponent<tw::Animator>()) {
      animator_->controller = a->controller;
      animator_->state = a->state;
      if (!a->state.empty()) animator_->Play(a->state, true);
    }
    // The small random spread lets enemies spawned together drift out of step.
    animator_->speed = tw::Random::Range(0.95f, 1.1f);
  }
  if (collider_ != nullptr) {
    if (const auto* c = prefab.GetComponent<tw::CircleCollider>()) {
      collider_->radius = c->radius;
      collider_->offset = c->offset;
    }
  }
  transform().SetLocalScale(prefab.transform().localScale());

  // Numbers.
  speed = t->speed * f.enemySpeed;
  isBoss = boss;
  if (sprite_ != nullptr) {
    if (boss) {
      sprite_->material.EnableKeyword("OUTBASE_ON");
      sprite_->material.SetFloat("_OutlineWidth", kBossOutline);
    } else {
      // The object may have been a boss in an earlier life, so the outline has to be taken off
      // explicitly.
      sprite_->material.DisableKeyword("OUTBASE_ON");
      sprite_->material.SetFloat("_OutlineWidth", 0);
    }
  }
  // At player level 10, a boss with coefficient 50 gets 500, while a normal enemy with base health
  // 50 gets 60.
  MaxHP = boss ? t->BossHPCoeffi * static_cast<float>(playerLevel) : t->MaxHP + static_cast<float>(playerLevel);
  // The run's factor goes into HP alone and MaxHP stays unscaled, so DataReset can apply it again
  // without compounding. With MaxHP 60 and factor 1.5, both arrive at 90.
  HP = MaxHP * f.enemyHP;
  EXP = t->EXP;
  attack = t->attack;
  knuckBackResist = t->knuckBackResist;
  knuckBackTime = t->knuckBackTime;
  knuckBackSpeed = t->knuckBackSpeed;
  destination = t->destination;
  isDying = t->isDying;
  isKnuckBacking = t->isKnuckBacking;
  KnuckBackNow = t->KnuckBackNow;
}

// Call it after SetData, since it refills from MaxHP. Disappear leaves the collider off and
// dissolving_ set; without the reset here a reused enemy could neither be touched nor die again.
void Enemy::DataReset() {
  FindParts();
  isDying = false;
  isKnuckBacking = false;
  dissolving_ = false;
  HP = MaxHP * FactorsOf(Run()).enemyHP;
  if (collider_ != nullptr) collider_->SetEnabled(true);
  if (sprite_ != nullptr) {
    sprite_->material.SetFloat("_Glow", 0);
    sprite_->material.SetFloat("_FadeAmount", -0.1f);
  }
}

void Enemy::KnuckBackEnd() { isKnuckBacking = false; }

void Enemy::ToOriginalColor() {
  if (sprite_ != nullptr) sprite_->material.SetFloat("_Glow", 0);
}

void Enemy::OnTriggerEnter(tw::CircleCollider& other) {
  const tw::GameObject& o = other.gameObject();
  if (o.CompareTag("Weapon")) {
    HitByProjectile(other, Run());
  } else if (o.CompareTag("Player")) {
    TouchPlayer(other);
  }
}

void Enemy::HitByProjectile(tw::CircleCollider& other, EnemyRun* run) {
  tw::GameObject& o = other.gameObject();
  Projectile* p = o.GetComponent<Projectile>();
  // The collider may sit on a child of the projectile, so the parent is tried as well.
  if (p == nullptr && o.transform().parent() != nullptr) p = o.transform().parent()->gameObject().GetComponent<Projectile>();
  if (p == nullptr) {
    tw::LogError("Enemy: " + o.name() + " is tagged \"Weapon\" but has no Projectile");
    return;
  }
  Weapon* w = p->manager.Get();
  const EnemyFactors f = FactorsOf(run);

  const int r = tw::Random::Range(p->damageMin, p->damageMax);
  // The weapon's bonus is added before the run's factor multiplies: roll 10, bonus 2 and factor
  // 1.5 give 18. A vampiric factor of 0.1 then heals 1.8, and a critical factor of 2 raises the
  // hit to 36.
  float deal = w != nullptr ? (w->damageAdjust + static_cast<float>(r)) * f.damageAdjust
                            : static_cast<float>(r) * f.damageAdjust;
  // Vampiric healing is taken from the damage before the critical factor.
  const float v = deal * f.vampiric;
  if (v > 0 && run != nullptr) {
    if (Player* player = run->PlayerOfRun()) player->AddHP(v);
  }
  const int c = tw::Random::Range(0, 100);
  // The draw runs from 0 to 99, so the probability is a whole percentage: 0 never passes and 100
  // always does.
  if (c < f.criticalProbability) deal *= f.criticalDamage;
  if (w != nullptr) {
    const int k = static_cast<int>(w->kind);
    // Books the full hit, critical factor included, even when it exceeds the health the enemy has
    // left.
    if (k >= 0 && k < static_cast<int>(WeaponKind::Last)) DataManager::Instance().AddDeal(w->kind, w->upgraded, deal);
  }
  HP -= deal;
  p->HitEnemy(gameObject());

  // Hit feedback: one sound per volley, and the damage truncated over the enemy.
  if (HitSoundClips* sound = HitSoundClips::Instance.Get()) sound->Play();
  // A hit of 9999 or more takes its health as usual but shows no number.
  if (deal < 9999) {
    if (DamageNumber* number = DamagePool::NewNumber()) {
      number->PlaceAt(transform().position());
      number->Show(static_cast<int>(deal));
    }
  }

  if (w != nullptr) {
    if (w->kind == WeaponKind::FireBoomerang && run != nullptr) {
      if (EffectManager* fx = run->EffectsOfRun()) fx->MakeFireHit(gameObject());
    }
    const float roll = tw::Random::Range(0.0f, 1.0f);
    // Resistance is subtracted from the chance: 0.5 knock-back, factor 1.2 and resistance 0.1
    // leave 0.5. A resistance equal to the product or above it rules the knock-back out, as the
    // roll is never negative.
    if (roll < w->knuckBack * f.knuckBackAdjust - knuckBackResist) {
      isKnuckBacking = true;
      Invoke(&Enemy::KnuckBackEnd, knuckBackTime);
    }
  }
  if (sprite_ != nullptr) sprite_->material.SetFloat("_Glow", kHitGlow);
  Invoke(&Enemy::ToOriginalColor, kFlashTime);

  // A second killing contact in the same pass must not start a second dissolve, which would
  // return the enemy to the pool twice.
  if (HP <= 0 && !dissolving_) {
    dissolving_ = true;
    StartCoroutine(Disappear());
  }
}

// Expects the contact collider on a direct child of the object with the Player; any other
// arrangement is ignored.
void Enemy::TouchPlayer(tw::CircleCollider& other) {
  tw::Transform* parent = other.transform().parent();
  Player* p = parent != nullptr ? parent->gameObject().GetComponent<Player>() : nullptr;
  if (p == nullptr) return;
  if (EnemyRun* run = Run()) {
    if (EffectManager* fx = run->EffectsOfRun()) {
      const tw::Vector3 at = p->transform().position();
      fx->MakeBlood({at.x, at.y});
    }
  }
  if (EnemyRun* run = Run()) run->PlayerTouchedBy(*this);
  p->AddHP(-static_cast<float>(attack));
}

const std::string& Enemy::kindName() const {
  // The function returns a reference, so the empty name needs storage that outlasts the call.
  static const std::string none;
  return kindName_ != nullptr ? *kindName_ : none;
}

tw::Routine Enemy::Disappear() {
  if (EnemyRun* run = Run()) run->GenerateExp(this);
  float fade = 0.1f;
  const float step = 0.05f;
  // Switched off before the first wait, so the fading enemy takes no more hits and does not hurt
  // the player.
  if (collider_ != nullptr) collider_->SetEnabled(false);
  while (fade < 0.7f) {
    // The first value written is 0.15, and it climbs by 0.05 a step until it reaches about 0.7.
    fade = std::min(fade + step, 1.0f);
    if (sprite_ != nullptr) sprite_->material.SetFloat("_FadeAmount", fade);
    co_await tw::WaitForSeconds{0.1f};
  }
  // The run is looked up afresh because it may have ended during the waits. This comes last, as it
  // hands the object back for reuse.
  if (EnemyRun* run = Run()) run->MonsterDead(this);
}
