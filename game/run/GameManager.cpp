// The run driver's lifecycle and its frame: building the run when the scene starts, then every
// frame's steps in the order the run needs them. The steps themselves live beside their concern:
// the stat sheet (GameManagerStats.cpp), the map (GameManagerMap.cpp), the clock and the end of
// the run (GameManagerClock.cpp), panels (GameManagerPanels.cpp), sound (GameManagerSound.cpp),
// enemies, gems, items, relic boxes, evolutions and controls (GameManagerEnemies, Pickups, Items,
// Relics, Evolution, Controls.cpp), and what the run's actors read of it (GameManagerLinks.cpp).
#include "game/run/GameManager.h"
#include "game/run/RunTimeline.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "game/enemies/EnemySpawner.h"
#include "game/enemies/StageData.h"
#include "game/mods/Mods.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "game/profile/RunTape.h"
#include "game/run/RunCommandLine.h"

tw::Vector2 GameManager::MoveInput(float horizontal, float vertical) {
  const tw::Vector2 d{horizontal, vertical};
  return d.Magnitude() > 1 ? d.Normalized() : d;
}

// ---- lifecycle ----

void GameManager::Awake() {
  const DataManager& dm = DataManager::Instance();
  if (StageData* stages = stageData.Get()) spawner = stages->Get(dm.selectedMap);
  if (!spawner) {
    // A map of a player's mod: its stage is made from the mod's template, beside ours.
    if (const mods::ModMap* m = mods::Mods::FindMap(dm.selectedMap)) {
      tw::Transform* beside = stageData ? stageData->transform().parent() : nullptr;
      if (tw::GameObject* o = tw::Templates::Instantiate(m->stage, beside)) {
        o->SetActive(false);
        spawner = o->GetComponent<EnemySpawner>();
        if (!spawner) tw::LogError("GameManager: the stage template \"" + m->stage + "\" has no stage");
      }
    }
  }
  if (EnemySpawner* s = spawner.Get()) {
    tilePrefab = s->tilePrefab;
    s->gameObject().SetActive(true);
  } else {
    tw::LogError("GameManager: no stage for map \"" + dm.selectedMap + "\"");
  }
}

void GameManager::Start() {
  // From this frame on the run records what it consumes (or plays a replay's tape).
  RunTape::Get().Begin();
  LinkActors();
  if (tw::Button* b = debugButton.Get()) {
    b->onClick.AddListener([this] { ToggleDebug(); });
    // One stray tap would make the player immortal and end the map, so only developers see it.
    b->gameObject().SetActive(DeveloperMode());
  }
  if (tw::Button* b = pauseButton.Get()) b->onClick.AddListener([this] { BackPressed(); });
  if (tw::Button* b = item1Button.Get()) b->onClick.AddListener([this] { Item1Pressed(); });
  if (tw::Button* b = item2Button.Get()) b->onClick.AddListener([this] { Item2Pressed(); });
  // Every effect is made while the run loads, so that none is synthesised in play.
  tw::AudioClip::PrepareEffects();
  GameStart();
}

void GameManager::GameStart() {
  DataManager& dm = DataManager::Instance();
  dm.InitializeDPS();
  RunTimeline::Current().Start();
  SetUpgrade();
  ResetPlayer();
  SetCharacterAdjust();
  SetMapAdjust();
  ResetMonsterPool();
  ResetEXPPool();
  ResetMap();
  ResetRelicBox();
  if (tw::GameObject* bar = EXPBar.Get()) bar->transform().SetLocalScale({0, 1, 1});
  loot = {};
  // A whole run levels up a few hundred times at most.
  loot.levelUpTimes.reserve(512);
  loot.deathTimes.reserve(8);
  loot.deathCauses.reserve(8);
  lastTouchedBy_.reserve(64);
  lastRun() = {};
  ResetItems();
  ApplyControlSettings();
  // Every panel is made below, switched off, and opened again each time; a panel whose kept one
  // is gone is made from its template as it opens, so the templates are read now all the same.
  for (const tw::TemplateRef* panel : {&pauseCanvas, &upgradeCanvas, &relicCanvas, &clearPanel, &gameoverPanel}) {
    panel->Get();
  }
  // The pause menu, the game-over panel and the clear panel, kept switched off until they open.
  MakeRunEndPanels();
  MakeLevelUpPanel();
  MakeRelicPanel();
  MakeRelicIcons();
  // Every weapon the run can take or lend, made now and kept switched off.
  if (Player* p = player.Get()) p->MakeShelf();
  Player::PrepareAchievements();

  timeElapsed = 0;
  lastRunCleared = false;
  dm.startingTime = static_cast<float>(tw::Time::time);
  dm.timeElased = 0;
  dm.goldEarned = 0;
  dm.enemyKilled = 0;
  dm.levelReached = 1;
  dm.healedHP = 0;
  closestPoint = {0, 0};
  if (tw::Camera* cam = camera.Get()) {
    cameraHeight = cam->orthographicSize - 1;
    cameraWidth = cameraHeight * cam->aspect;
  }

  // The HUD starts from the run's own state, not from whatever the template says.
  shownSeconds_ = -1;
  if (tw::Text* t = goldText.Get()) t->SetText("0");
  if (tw::Text* t = debugButtonText.Get()) t->SetText(dm.debugOn ? "Debug On" : "Debug Off");
  PlayMusic();
}

void GameManager::OnDestroy() { RunTape::Get().End(); }

// ---- every frame ----

void GameManager::Update() {
  DataManager& dm = DataManager::Instance();
  const float dt = tw::Time::deltaTime;

  // Clock.
  timeElapsed += dt;
  dm.timeElased = timeElapsed;
  RunTimeline::Current().Sample(timeElapsed, dm);
  const int seconds = static_cast<int>(timeElapsed);
  if (seconds != shownSeconds_) {
    shownSeconds_ = seconds;
    FormatClock(timeElapsed, clockText_);
    if (tw::Text* t = timer.Get()) t->text = clockText_;
  }

  // Clear: strictly past the clear time, so 1200.0 itself is still play.
  if (!cleared && (timeElapsed > static_cast<float>(clearTime) || (dm.debugOn && timeElapsed > debugClearTime))) {
    ClearGame();
  }

  // Input. The back key (Escape, a controller's Start) pauses a run in play; the pause menu
  // itself takes the next press to resume.
  RunTape& tape = RunTape::Get();
  if (tape.Flag(RunTape::Kind::PauseKey, (tw::Input::BackPressed() || tw::Input::PausePressed()) && CanPause())) BackPressed();
  // A lost focus is taken here, where the keys are, so a replay opens the pause menu as the run did.
  if (tape.Flag(RunTape::Kind::FocusLost, focusLostPending_)) FocusLostNow();
  focusLostPending_ = false;
  ReadControllerLoss();
  // The kept pause menu, switched off as its fade ended, is no longer the open one.
  if (pauseMenu && !PauseMenuOpen()) pauseMenu.Reset();
  ShowControlLabels();
  float h = tw::Input::GetAxis("Horizontal");
  float v = tw::Input::GetAxis("Vertical");
  if (const tw::Joystick* stick = joyStick.Get()) {
    h += stick->Horizontal();
    v += stick->Vertical();
  }
  const tw::Vector2 move = tape.Movement(MoveInput(h, v));
  h = move.x;
  v = move.y;

  Player* p = player.Get();
  if (p != nullptr) {
    p->MoveTo(tw::Vector3{h, v, 0} * (dt * p->speed));
    if (tw::Animator* anim = p->animator()) anim->Play(move.Magnitude() < 0.1f ? "Idle" : "Move");
    p->AddHP(heal * dt);
  }

  // Camera.
  if (tw::Camera* cam = camera.Get(); cam != nullptr && playerParent) {
    const tw::Vector3 at = playerParent->transform().position();
    const float z = cam->transform().position().z;
    cam->transform().SetPosition({at.x, at.y, z});
  }

  WrapMap(h, v);

  // Containers.
  itemCurrentCool -= dt;
  if (itemCurrentCool < 0) {
    itemCurrentCool += itemCool;
    SpawnItem();
  }
  ReadItemKeys();

  if (p != nullptr) {
    if (p->EXP >= p->MaxEXP) LevelUp();
    // The kept level-up panel, switched off as it closed, leaves the popup now (a panel made for
    // one level-up is gone at the end of the frame it closed in), so the next opens a frame later.
    if (popup && popup == levelUpPanel_ && !popup->activeSelf()) popup.Reset();
    if (popup && popup == relicPanel_ && !popup->activeSelf()) popup.Reset();
    if (tw::GameObject* bar = EXPBar.Get()) {
      // Experience for several levels at once fills the bar, no more: the chain's panels say
      // how many follow, and a bar wider than the screen would say nothing.
      const float full = p->MaxEXP > 0 ? p->EXP / p->MaxEXP : 0.0f;
      bar->transform().SetLocalScale({std::min(full, 1.0f), 1, 1});
    }
  }

  SpawnEnemy();
  MoveEnemies();
  UpdateRelicArrows();
}
