// The run driver's enemy pool, spawning from the stage schedule and the per-frame enemy step.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/feedback/EffectManager.h"
#include "game/settings/ScreenFlash.h"
#include "game/run/GameManager.h"
#include "game/profile/DataManager.h"

namespace {
// The six hexagon directions a group's ring walk takes: 120, 180, 240, 300, 0 and 60 degrees.
constexpr float kHexX[6] = {-0.5f, -1.0f, -0.5f, 0.5f, 1.0f, 0.5f};
constexpr float kHexY[6] = {0.8660254f, 0.0f, -0.8660254f, -0.8660254f, 0.0f, 0.8660254f};
// A group member slower than this walks at double speed, so the group crosses the view.
constexpr float kGroupSlowSpeed = 4;
}  // namespace

void GameManager::ResetMonsterPool() {
  for (tw::Ref<Enemy>& e : monsters) {
    if (e) spawnPool.push_back(e);
  }
  monsters.clear();
  for (tw::Ref<Enemy>& e : spawnPool) {
    if (e) tw::Destroy(&e->gameObject());
  }
  spawnPool.clear();
  spawnPool.reserve(MAXENEMY);
  monsters.reserve(MAXENEMY);
  farEnemies_.reserve(MAXENEMY);
  tw::Transform* parent = enemyParent ? &enemyParent->transform() : nullptr;
  // Every fire burst there is may ride on one enemy at once (a boss standing in the flames).
  constexpr int kEffectsRiding = EffectManager::kFireCount;
  for (int i = 0; i < MAXENEMY; ++i) {
    tw::GameObject* o = tw::Templates::Instantiate(monsterPrefab, parent);
    if (o == nullptr) return;
    o->SetActive(false);
    // Hit effects ride on the enemy they burn for a moment.
    o->transform().ReserveChildren(o->transform().childCount() + kEffectsRiding);
    Enemy* e = o->GetComponent<Enemy>();
    if (e == nullptr) {
      tw::LogError("GameManager: monsterPrefab " + monsterPrefab.name + " has no Enemy");
      tw::Destroy(o);
      return;
    }
    spawnPool.emplace_back(e);
  }
}

int GameManager::PlayerLevel() const {
  const Player* p = player.Get();
  return p != nullptr ? p->level : 1;
}

Enemy* GameManager::TakeEnemy() {
  while (!spawnPool.empty()) {
    Enemy* e = spawnPool.front().Get();
    spawnPool.erase(spawnPool.begin());
    if (e == nullptr) continue;
    e->gameObject().SetActive(true);
    monsters.emplace_back(e);
    return e;
  }
  return nullptr;
}

void GameManager::SpawnEnemy() {
  EnemySpawner* s = spawner.Get();
  if (s == nullptr) return;
  EnemyData* data = enemyData.Get();
  for (const SpawnData& e : s->GetSpawns(timeElapsed)) {
    tw::GameObject* prefab = data != nullptr ? data->GetPrefab(e.name) : nullptr;
    if (e.kind == SpawnData::Destination::Player) {
      if (prefab == nullptr) continue;
      for (int i = 0; i < e.number; ++i) {
        if (!spawnPool.empty()) Spawn(*prefab, e);
      }
    } else {
      SpawnGroup(prefab, e, e.number);
    }
  }
}

void GameManager::Spawn(const tw::GameObject& prefab, const SpawnData& data) {
  Enemy* e = TakeEnemy();
  if (e == nullptr) return;
  EnemyData::SetPrefabData(&e->gameObject(), prefab, data.isBoss, PlayerLevel());
  tw::Vector3 heading;
  if (const Player* p = player.Get()) heading = p->lastDirection;
  const float a = std::atan2(heading.y, heading.x);
  const float theta1 = tw::Random::Range(0.0f, 2 * tw::kPi);
  const float theta2 = tw::Random::Range(a - tw::kPi / 2, a + tw::kPi / 2);
  const int b = tw::Random::Range(0, 10);
  const float rx = tw::Random::Range(15.0f, 17.0f);
  const float ry = tw::Random::Range(10.0f, 12.0f);
  // Seven spawns in ten come from the half plane the player is heading into.
  const float theta = b < 7 ? theta2 : theta1;
  const tw::Vector3 h = playerParent ? playerParent->transform().localPosition() : tw::Vector3{};
  e->transform().SetPosition({h.x + rx * std::cos(theta), h.y + ry * std::sin(theta), 0});
  e->DataReset();
}

void GameManager::SpawnGroup(const tw::GameObject* prefab, const SpawnData& data, int number) {
  const tw::CircleCollider* c = prefab != nullptr ? prefab->GetComponent<tw::CircleCollider>() : nullptr;
  const float r = c != nullptr ? c->radius : 0.0f;
  const tw::Vector3 h = playerParent ? playerParent->transform().localPosition() : tw::Vector3{};
  const float alpha = tw::Random::Range(0.0f, 2 * tw::kPi);
  if (prefab == nullptr || data.kind != SpawnData::Destination::Across || number <= 0) return;

  // Enter just outside the view on one side; the destination lies five times as far on the
  // other side, so the group walks straight through the player's area.
  tw::Vector3 start{h.x + 16 * std::cos(alpha), h.y + 12 * std::sin(alpha), 0};
  tw::Vector3 dest{h.x - 80 * std::cos(alpha), h.y - 60 * std::sin(alpha), 0};
  int ring = 0;
  int i = 0;
  for (int n = 0; n < number; ++n) {
    Enemy* e = TakeEnemy();
    if (e == nullptr) return;
    EnemyData::SetPrefabData(&e->gameObject(), *prefab, data.isBoss, PlayerLevel());
    e->transform().SetPosition(start);
    e->destination = dest;
    e->DataReset();
    if (e->speed < kGroupSlowSpeed) e->speed *= 2;

    // Walk the hexagonal rings around the first member. A new ring starts at i = 1 (i is raised
    // right after the reset), so a ring's first step is skipped and members may share a spot.
    tw::Vector3 step;
    if (i < ring) {
      const int g = i / (ring / 6);
      step = {r * kHexX[g], r * kHexY[g], 0};
    } else {
      ring += 6;
      i = 0;
      step = {r, 0, 0};
    }
    start += step;
    dest += step;
    ++i;
  }
}

void GameManager::MoveEnemies() {
  const float dt = tw::Time::deltaTime;
  const tw::Vector3 holderLocal = playerParent ? playerParent->transform().localPosition() : tw::Vector3{};
  const tw::Vector3 holderWorld = playerParent ? playerParent->transform().position() : tw::Vector3{};
  float nearest = 9999;
  farEnemies_.clear();
  for (const tw::Ref<Enemy>& ref : monsters) {
    Enemy* e = ref.Get();
    if (e == nullptr) continue;
    tw::Transform& t = e->transform();
    const tw::Vector3 target = e->HasDestination() ? e->destination : holderLocal;
    const tw::Vector3 local = t.localPosition();
    const tw::Vector2 d{target.x - local.x, target.y - local.y};
    // Enemies are drawn facing left.
    if (tw::SpriteRenderer* s = e->sprite()) {
      if (d.x > 0) {
        s->flipX = true;
      } else if (d.x < 0) {
        s->flipX = false;
      }
    }
    const tw::Vector2 u = d.Normalized();
    tw::Vector3 at = t.position();
    if (e->isKnuckBacking) {
      at -= tw::Vector3(u) * (e->knuckBackSpeed * dt);
      t.SetPosition(at);
    } else if (e->HP > 0) {
      at += tw::Vector3(u) * (e->speed * dt);
      t.SetPosition(at);
    }
    const float m = tw::Vector2::Distance({holderWorld.x, holderWorld.y}, {at.x, at.y});
    if (m > kRecycleDistance && !e->isBoss) {
      farEnemies_.push_back(e);
    } else if (m < nearest) {
      nearest = m;
      closestPoint = {at.x, at.y};
    }
  }
  for (auto it = farEnemies_.rbegin(); it != farEnemies_.rend(); ++it) MonsterDead(*it);
}

void GameManager::MonsterDead(Enemy* e) {
  if (e == nullptr) return;
  const auto it = std::find_if(monsters.begin(), monsters.end(), [e](const tw::Ref<Enemy>& r) { return r == e; });
  // Only an active enemy goes back, so one that somehow dies twice is not pooled twice.
  if (it == monsters.end()) return;
  DataManager::Instance().enemyKilled += 1;
  if (e->isBoss) GenerateRelicBox(e);
  e->ToOriginalColor();
  e->CancelInvoke();
  e->gameObject().SetActive(false);
  monsters.erase(it);
  spawnPool.emplace_back(e);
}

// Gems: GameManagerPickups.cpp. Relic boxes: GameManagerRelics.cpp.

void GameManager::ClearAroundRevive() {
  if (!playerParent) return;
  const tw::Vector3 c = playerParent->transform().position();
  for (const tw::Ref<Enemy>& ref : monsters) {
    Enemy* e = ref.Get();
    if (e == nullptr || e->HP <= 0 || e->isDying) continue;
    tw::Transform& t = e->transform();
    const tw::Vector3 at = t.position();
    const tw::Vector2 d{at.x - c.x, at.y - c.y};
    const float m = d.Magnitude();
    if (m >= kReviveClearRadius) continue;
    // One standing right on the player has no line of its own: it goes the way the player faces.
    const tw::Vector2 out = m > 1e-4f ? d * (1.0f / m) : FacingOfPlayer();
    t.SetPosition({c.x + out.x * kReviveClearRadius, c.y + out.y * kReviveClearRadius, at.z});
    e->isKnuckBacking = true;
    e->Invoke(&Enemy::KnuckBackEnd, e->knuckBackTime);
  }
  ScreenFlash::Show(ScreenFlash::Kind::Bomb);
}

void GameManager::PlayerTouchedBy(const Enemy& e) {
  // Into the room made at load: a name longer than it is cut rather than allocated in play.
  const std::string& name = e.kindName();
  lastTouchedBy_.assign(name, 0, std::min(name.size(), lastTouchedBy_.capacity()));
}
