#include "game/run/Register.h"

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/runtime/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialogs.h"
#include "game/pickups/ActiveItem.h"
#include "game/pickups/ActiveItemPool.h"
#include "game/feedback/DamageNumber.h"
#include "game/feedback/DamagePool.h"
#include "game/pickups/EXP.h"
#include "game/feedback/EffectManager.h"
#include "game/enemies/Enemy.h"
#include "game/menus/GoldUpdate.h"
#include "game/feedback/HitSoundClips.h"
#include "game/pickups/Item.h"
#include "game/pickups/ItemCollider.h"
#include "game/pickups/ItemPoisonProjectile.h"
#include "game/pickups/ItemPoisonWeapon.h"
#include "game/menus/ShowGold.h"
#include "game/enemies/EnemyData.h"
#include "game/enemies/EnemySpawner.h"
#include "game/run/GameManager.h"
#include "game/player/Player.h"
#include "game/player/PlayerData.h"
#include "game/player/PlayerEnemyCollider.h"
#include "game/run/RunCommandLine.h"
#include "game/run/SimBot.h"
#include "game/run/DailyRun.h"
#include "engine/core/Random.h"
#include "game/profile/RunTape.h"
#include "game/enemies/StageData.h"
#include "game/profile/DataManager.h"
#include "game/enemies/Stage1.h"
#include "game/enemies/TableStage.h"
#include "game/enemies/Stage2.h"
#include "game/enemies/Stage3.h"
#include "game/panels/InGameUpgradeButton.h"
#include "game/panels/InGameUpgradePanel.h"
#include "game/panels/ClearPanel.h"
#include "game/panels/GameoverPanel.h"
#include "game/panels/PauseMenu.h"
#include "game/panels/InGameRelicButton.h"
#include "game/panels/RelicPanel.h"
#include "game/hud/RelicTooltip.h"
#include "game/hud/WeaponIcon.h"
#include "game/weapons/Register.h"

namespace {

void AddCommandLineBot() {
  NoteBotOfRun("");
  const CommandLineBot& asked = CommandLineBotSettings();
  if (!asked.configured) return;
  const tw::Platform* platform = tw::Engine::GetPlatform();
  const bool headless = platform != nullptr && platform->IsHeadless();
  std::string bot = asked.bot;
  if (bot.empty()) bot = headless ? "kite" : "none";
  if (!SimBot::IsBot(bot)) {
    tw::LogError("no bot \"" + bot + "\"; the run is played by \"kite\"");
    bot = "kite";
  }
  if (bot == "none" && !asked.invincible) return;
  NoteBotOfRun(bot);
  // Made after the scene's objects, so the bot's choice reaches the run driver a frame later,
  // as a player's would.
  SimBot* b = tw::World::Get().Create("SimBot")->AddComponent<SimBot>();
  b->PlayAs(bot);
  b->invincible = asked.invincible;
}

// What a background load of a run does before the scene is built, one step a frame. A step that
// finds the run cannot start ends the load as failed, and the loading screen goes back to the menu.
std::vector<tw::SceneManager::Builder> GameScenePreparation() {
  return {
      [] {
        if (tw::Templates::Find("GameScene") == nullptr) tw::SceneManager::FailLoad("the run's template cannot be read");
      },
      [] {
        const DataManager& dm = DataManager::Instance();
        if (!dm.selectedCharacterAdjust) tw::SceneManager::FailLoad("no character chosen");
        else if (!dm.selectedMapAdjust) tw::SceneManager::FailLoad("no map chosen");
      },
      [] {
        // The stage's music is made on first use; having it ready keeps that out of the first frame.
        for (const char* clip : {"stage1", "stage2", "stage3"}) (void)tw::AudioClip::Find(clip);
      },
  };
}

constexpr int kEnemyLayer = 8;
constexpr int kGemLayer = 9;
constexpr int kPickupLayer = 10;

}  // namespace

void RegisterCoreComponents() {
  tw::ComponentRegistry::Add<GameManager>("GameManager");
  tw::ComponentRegistry::Add<Player>("Player");
  tw::ComponentRegistry::Add<PlayerData>("PlayerData");
  tw::ComponentRegistry::Add<PlayerEnemyCollider>("PlayerEnemyCollider");
  tw::ComponentRegistry::Add<StageData>("StageData");
  tw::ComponentRegistry::Add<Stage1>("Stage1");
  tw::ComponentRegistry::Add<Stage2>("Stage2");
  tw::ComponentRegistry::Add<Stage3>("Stage3");
  tw::ComponentRegistry::Add<TableStage>("TableStage");
  tw::ComponentRegistry::Add<Enemy>("Enemy");
  tw::ComponentRegistry::Add<EnemyData>("EnemyData");
  RegisterWeaponComponents();
  tw::ComponentRegistry::Add<Item>("Item");
  tw::ComponentRegistry::Add<EXP>("EXP");
  tw::ComponentRegistry::Add<ItemCollider>("ItemCollider");
  tw::ComponentRegistry::Add<ActiveItem>("ActiveItem");
  tw::ComponentRegistry::Add<ActiveItemPool>("ActiveItemPool");
  tw::ComponentRegistry::Add<ItemPoisonWeapon>("ItemPoisonWeapon");
  tw::ComponentRegistry::Add<ItemPoisonProjectile>("ItemPoisonProjectile");
  tw::ComponentRegistry::Add<RelicPanel>("RelicPanel");
  tw::ComponentRegistry::Add<InGameRelicButton>("InGameRelicButton");
  tw::ComponentRegistry::Add<DamagePool>("DamagePool");
  tw::ComponentRegistry::Add<DamageNumber>("DamageNumber");
  tw::ComponentRegistry::Add<HitSoundClips>("HitSoundClips");
  tw::ComponentRegistry::Add<EffectManager>("EffectManager");
  tw::ComponentRegistry::Add<ShowGold>("ShowGold");
  tw::ComponentRegistry::Add<GoldUpdate>("GoldUpdate");
  tw::ComponentRegistry::Add<WeaponIcon>("WeaponIcon");
  tw::ComponentRegistry::Add<RelicTooltip>("RelicTooltip");
  tw::ComponentRegistry::Add<InGameUpgradePanel>("InGameUpgradePanel");
  tw::ComponentRegistry::Add<InGameUpgradeButton>("InGameUpgradeButton");
  tw::ComponentRegistry::Add<SimBot>("SimBot");
  tw::ComponentRegistry::Add<GameoverPanel>("GameoverPanel");
  tw::ComponentRegistry::Add<ClearPanel>("ClearPanel");
  tw::ComponentRegistry::Add<PauseMenu>("PauseMenu");
  // Losing the focus or going to the background pauses a run in play. The handlers ask for the
  // run each time, so they outlive every "GameScene"; a second registration is harmless, as a
  // run opens one pause menu at most.
  tw::Engine::OnFocusChanged([](bool focused) {
    if (GameManager* gm = DataManager::Instance().gameManager.Get(); gm != nullptr && !focused) gm->FocusLost();
  });
  tw::Engine::OnBackground([] {
    if (GameManager* gm = DataManager::Instance().gameManager.Get()) gm->FocusLost();
  });
  // Enemies pile up round the player and gems lie in heaps where they fell. No one listens to
  // enemies touching enemies, gems or the pickup radius, nor to gems touching gems. Every other
  // layer (the default one of any new template) meets everything.
  tw::Physics::SetLayerName(kEnemyLayer, "Enemy");
  tw::Physics::SetLayerName(kGemLayer, "Gem");
  tw::Physics::SetLayerName(kPickupLayer, "Pickup");
  tw::Physics::IgnoreLayerCollision(kEnemyLayer, kEnemyLayer);
  tw::Physics::IgnoreLayerCollision(kEnemyLayer, kGemLayer);
  tw::Physics::IgnoreLayerCollision(kEnemyLayer, kPickupLayer);
  tw::Physics::IgnoreLayerCollision(kGemLayer, kGemLayer);
}

void RegisterGameScene() {
  tw::SceneManager::Register(
      "GameScene",
      [] {
        // The daily run's numbers come from its day alone, from the scene's first draw on; the
        // tape then keeps the generator as it stands, so its replay starts from the same.
        if (const DataManager& dm = DataManager::Instance(); !dm.dailyDate.empty()) {
          tw::Random::InitState(DailyRun::Seed(dm.dailyDate));
        }
        RunTape::Get().SceneBuilding();
        tw::Templates::Instantiate("GameScene");
        AddCommandLineBot();
      },
      GameScenePreparation());
}
