// One frame of a run at its peak: the whole game scene with 600 enemies chasing the player and a
// full load of 200 piercing projectiles bouncing around it, plus the whip. Enemies are given
// endless health so the load stays at its peak however long the benchmark runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Register.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/Game.h"
#include "game/core/GameManager.h"
#include "game/core/Player.h"
#include "game/profile/DataManager.h"
#include "game/weapons/Weapon.h"

namespace {

// Hands out nothing by itself; the benchmark fills the box with its projectiles once.
class Crowd : public Weapon {
 public:
  void Activate() override {}
  void Deactivate() override {}
  using Weapon::InitializeSpawnPool;
};

constexpr int kProjectiles = 200;

void BM_PeakFrameSimulate(benchmark::State& state) {
  namespace fs = std::filesystem;
  tw::HeadlessPlatform platform;
  tw::Engine::Reset();
  tw::Engine::SetPlatform(&platform);
  tw::Random::InitState(7);
  const fs::path dir = fs::temp_directory_path() / ("tw-bench-peak-" + std::to_string(getpid()));
  tw::PlayerPrefs::Open(dir);
  tw::Resources::AddRoot(TW_ASSET_DIR);
  tw::Resources::AddRoot(TW_GENERATED_DIR);
  tw::Templates::AddFolder(std::string(TW_ASSET_DIR) + "/templates");
  tw::RegisterEngineComponents();
  game::Register();
  game::ConfigureRun({"Priestess", "Moor", false, true, "none"});
  tw::SceneManager::LoadScene("GameScene");
  for (int i = 0; i < 3; ++i) tw::Engine::Frame();
  GameManager* gm = DataManager::Instance().gameManager.Get();
  if (gm == nullptr || !gm->player) {
    state.SkipWithError("the run did not start");
    return;
  }
  gm->spawner->spawnData.clear();

  tw::GameObject* prefab = gm->enemyData->GetPrefab("Devil709");
  while (!gm->spawnPool.empty()) gm->Spawn(*prefab, SpawnData(0, "Devil709", 1, SpawnData::Destination::Player, false));
  for (const auto& e : gm->monsters) e->HP = 1e30f;

  tw::Templates::AddText("PeakShot", R"({"name": "PeakShot", "tag": "Weapon", "components": [
      {"type": "SpriteRenderer", "sprite": "Projectile/ReflectingSpear"},
      {"type": "CircleCollider", "radius": 0.4},
      {"type": "ReflectingProjectile", "originSpeed": 8, "originPenetrate": 0, "colliderDuration": 0.5,
       "xRange": 9, "yRange": 6}]})");
  tw::GameObject* holder = tw::World::Get().Create("Crowd", &gm->playerParent->transform());
  auto* crowd = holder->AddComponent<Crowd>();
  crowd->normalProjectilePrefab = {"PeakShot"};
  crowd->ultProjectilePrefab = {"PeakShot"};
  crowd->kind = WeaponKind::ReflectingSpear;
  crowd->isProjectileFollowCharacter = false;
  crowd->InitializeSpawnPool(kProjectiles);
  for (int i = 0; i < kProjectiles; ++i) crowd->ActivateProjectile(1e9f, crowd);

  // The player walks a circle of about 5 units, so the crowd keeps chasing, bunching and
  // streaming past the projectiles as it does in a run.
  double angle = 0;
  auto step = [&angle] {
    angle += 0.7 / 60;
    tw::Input::State().SetControllerAxes(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
    tw::Engine::Frame();
  };
  // Let the crowd close in and every buffer grow to its peak.
  for (int i = 0; i < 900; ++i) step();
  for (auto _ : state) step();
  state.counters["enemies"] = static_cast<double>(gm->monsters.size());
  state.counters["pairs"] = static_cast<double>(tw::Physics::Get().PairCount());

  tw::Engine::Reset();
  tw::Engine::SetPlatform(nullptr);
  tw::PlayerPrefs::Close();
  fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_PeakFrameSimulate)->Name("PeakFrame/Simulate")->Unit(benchmark::kMillisecond)->MinTime(2.0);
