#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/CircleCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyData.h"
#include "game/run/GameManager.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/Weapon.h"
#include "tests/game/run/RunFixture.h"

namespace enemy_test {

/// A weapon that fires nothing by itself; tests hand out its projectiles.
class TestWeapon : public Weapon {
 public:
  int activations = 0;
  void Activate() override { ++activations; }
  void Deactivate() override {}
  using Weapon::InitializeSpawnPool;
};

/// A run on the moor with nothing of its own going on: no schedule, no enemies, no weapons and
/// an invincible character, so each test places exactly what it needs.
class QuietRun : public core_test::RunTest {
 protected:
  GameManager& StartQuietRun(const std::string& map = "Moor", bool hard = false) {
    Select("Priestess", PlayerKind::Priestess, map, hard);
    GameManager& gm = StartRun();
    gm.spawner->spawnData.clear();
    while (!gm.monsters.empty()) gm.MonsterDead(gm.monsters.back().Get());
    for (auto& w : ThePlayer().weapons) {
      if (w) tw::Destroy(w.Get());
    }
    ThePlayer().weapons.clear();
    ThePlayer().invincible = true;
    // Level-ups go on without the choice panel, which would stop the clock.
    gm.upgradeCanvas = {};
    Frames(1);
    DataManager::Instance().enemyKilled = 0;
    return gm;
  }

  /// One enemy of a named template spawned the way the schedule does, then put at `at` and
  /// made to stand still (speed 0) unless `speed` says otherwise.
  static Enemy* SpawnAt(GameManager& gm, const std::string& name, tw::Vector2 at, bool boss = false,
                        float speed = 0) {
    tw::GameObject* prefab = gm.enemyData->GetPrefab(name);
    EXPECT_NE(prefab, nullptr) << name;
    if (prefab == nullptr) return nullptr;
    const size_t before = gm.monsters.size();
    gm.Spawn(*prefab, SpawnData(0, name, 1, SpawnData::Destination::Player, boss));
    EXPECT_EQ(gm.monsters.size(), before + 1);
    Enemy* e = gm.monsters.back().Get();
    e->transform().SetPosition({at.x, at.y, 0});
    e->speed = speed;
    return e;
  }

  /// A weapon of the test kind under the player's holder, with its pools built.
  static TestWeapon* MakeWeapon(GameManager& gm, const std::string& normalPrefab, const std::string& ultPrefab,
                                int pool = 2) {
    tw::GameObject* o = tw::World::Get().Create("TestWeapon", &gm.playerParent->transform());
    auto* w = o->AddComponent<TestWeapon>();
    w->normalProjectilePrefab = {normalPrefab};
    w->ultProjectilePrefab = {ultPrefab};
    w->kind = WeaponKind::Whip;
    w->InitializeSpawnPool(pool);
    return w;
  }

  /// A standing projectile template: a circle of `radius` that hurts on contact.
  static void AddShotTemplate(const std::string& name, const std::string& extra = "", float radius = 0.5f) {
    tw::Templates::AddText(name, R"({"name": ")" + name + R"(", "tag": "Weapon", "components": [
        {"type": "CircleCollider", "radius": )" + std::to_string(radius) + R"(},
        {"type": "Projectile", "originSpeed": 0)" + extra + R"(}]})");
  }
};

}  // namespace enemy_test
