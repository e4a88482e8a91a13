#pragma once
// One run at its peak, built on whichever backend is set: the benchmarks' (PeakFrameBench.cpp)
// and the browser build's peak page (web/peak.cpp), so both measure the same scene.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Register.h"
#include "engine/render/Sprite.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/Game.h"
#include "game/enemies/Enemy.h"
#include "game/pickups/EXP.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "game/run/GameManager.h"
#include "game/weapons/Weapon.h"

namespace bench {

// Hands out nothing by itself; the benchmark fills the box with its projectiles once.
class Crowd : public Weapon {
 public:
  void Activate() override {}
  void Deactivate() override {}
  using Weapon::InitializeSpawnPool;
};

constexpr int kProjectiles = 200;

// The peak scene of a run on whichever backend is set: the whole game scene, 600 enemies closing
// in on a player who walks a circle, 200 piercing projectiles. Built on construction, taken down
// on destruction.
//
// With a `scale`, the scene is that many of today's peaks side by side: 600, 200 and 500 times
// the scale of enemies, shots and gems, spread over a field whose area grows with the scale so
// the crowd keeps its density (the enemies count as bosses, so the run does not recycle those
// beyond its usual reach). The enemies creep (a tenth of their speed) so the spread lasts
// through the measurement: what grows is the number of things, not a pile-up round the player.
class PeakRun {
 public:
  explicit PeakRun(tw::Platform& platform, int scale = 0, const std::string& assets = TW_ASSET_DIR,
                   const std::string& generated = TW_GENERATED_DIR) {
    namespace fs = std::filesystem;
    tw::Engine::Reset();
    tw::Engine::SetPlatform(&platform);
    tw::Random::InitState(7);
    dir_ = fs::temp_directory_path() / ("tw-bench-peak-" + std::to_string(getpid()));
    tw::PlayerPrefs::Open(dir_);
    AddRoot(assets);
    AddRoot(generated);
    // The game's own art, read afresh: another benchmark may have left its test atlas behind.
    tw::Sprites::Clear();
    tw::Templates::AddFolder(assets + "/templates");
    tw::RegisterEngineComponents();
    game::Register();
    game::ConfigureRun({"Priestess", "Moor", false, true, "none"});
    tw::SceneManager::LoadScene("GameScene");
    for (int i = 0; i < 3; ++i) tw::Engine::Frame();
    gm_ = DataManager::Instance().gameManager.Get();
    if (gm_ == nullptr || !gm_->player) return;
    gm_->spawner->spawnData.clear();
    const int k = std::max(scale, 1);
    const float spread = std::sqrt(static_cast<float>(k));

    if (scale > 0) {
      // More enemies than the run's pool holds, made the way the pool makes its own.
      tw::Transform* parent = gm_->enemyParent ? &gm_->enemyParent->transform() : nullptr;
      for (int i = GameManager::MAXENEMY; i < GameManager::MAXENEMY * k; ++i) {
        tw::GameObject* o = tw::Templates::Instantiate(gm_->monsterPrefab, parent);
        if (o == nullptr) break;
        o->SetActive(false);
        gm_->spawnPool.emplace_back(o->GetComponent<Enemy>());
      }
    }
    tw::GameObject* prefab = gm_->enemyData->GetPrefab("Devil709");
    while (!gm_->spawnPool.empty()) {
      gm_->Spawn(*prefab, SpawnData(0, "Devil709", 1, SpawnData::Destination::Player, false));
    }
    for (const auto& e : gm_->monsters) e->HP = 1e30f;
    const tw::Vector3 home = gm_->playerParent->transform().localPosition();
    if (scale > 0) {
      for (const auto& e : gm_->monsters) {
        e->speed *= 0.1f;
        // The run hands enemies beyond kRecycleDistance back to the pool (only bosses stay); the
        // wider field keeps its crowd by counting them all as bosses, who never die here anyway.
        e->isBoss = true;
        e->transform().SetPosition({home.x + tw::Random::Range(-17.0f, 17.0f) * spread,
                                    home.y + tw::Random::Range(-11.0f, 11.0f) * spread, 0});
      }
      // Gems scattered over the same field, beyond the run's own pool of 500 as well.
      for (int i = 0; i < GameManager::MAXEXP * k; ++i) {
        EXP* g = nullptr;
        if (!gm_->EXPspawnPool.empty()) {
          g = gm_->EXPspawnPool.back().Get();
          gm_->EXPspawnPool.pop_back();
        } else if (tw::GameObject* o = tw::Templates::Instantiate(gm_->EXPPrefab)) {
          g = o->GetComponent<EXP>();
        }
        if (g == nullptr) continue;
        g->setExp(1);
        g->gameObject().SetActive(true);
        g->isEating = false;
        g->transform().SetPosition({home.x + tw::Random::Range(-17.0f, 17.0f) * spread,
                                    home.y + tw::Random::Range(-11.0f, 11.0f) * spread, 0});
        gm_->EXPs.emplace_back(g);
      }
    }

    // The shots bounce inside a box round the player; it grows with the field.
    const std::string shot = "PeakShot" + std::to_string(scale);
    tw::Templates::AddText(shot, R"({"name": ")" + shot + R"(", "tag": "Weapon", "components": [
        {"type": "SpriteRenderer", "sprite": "Projectile/ReflectingSpear"},
        {"type": "CircleCollider", "radius": 0.4},
        {"type": "ReflectingProjectile", "originSpeed": 8, "originPenetrate": 0, "colliderDuration": 0.5,
         "xRange": )" + std::to_string(9 * spread) + R"(, "yRange": )" + std::to_string(6 * spread) + "}]}");
    tw::GameObject* holder = tw::World::Get().Create("Crowd", &gm_->playerParent->transform());
    auto* crowd = holder->AddComponent<Crowd>();
    crowd->normalProjectilePrefab = {shot};
    crowd->ultProjectilePrefab = {shot};
    crowd->kind = WeaponKind::ReflectingSpear;
    crowd->isProjectileFollowCharacter = false;
    crowd->InitializeSpawnPool(kProjectiles * k);
    for (int i = 0; i < kProjectiles * k; ++i) crowd->ActivateProjectile(1e9f, crowd);
  }
  ~PeakRun() {
    tw::Engine::Reset();
    tw::Engine::SetPlatform(nullptr);
    tw::PlayerPrefs::Close();
    std::filesystem::remove_all(dir_);
  }
  PeakRun(const PeakRun&) = delete;
  PeakRun& operator=(const PeakRun&) = delete;

  bool ok() const { return gm_ != nullptr && gm_->player; }
  GameManager& run() const { return *gm_; }

  // The player walks a circle of about 5 units, so the crowd keeps chasing, bunching and
  // streaming past the projectiles as it does in a run.
  void Step() {
    angle_ += 0.7 / 60;
    tw::Input::State().SetControllerAxes(static_cast<float>(std::cos(angle_)), static_cast<float>(std::sin(angle_)));
    tw::Engine::Frame();
  }

 private:
  static void AddRoot(const std::string& root) {
    const auto& roots = tw::Resources::Roots();
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) tw::Resources::AddRoot(root);
  }

  std::filesystem::path dir_;
  GameManager* gm_ = nullptr;
  double angle_ = 0;
};

}  // namespace bench
