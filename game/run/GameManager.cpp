#include "engine/core/Localization.h"
#include "game/run/GameManager.h"
#include "game/audio/AudioClips.h"
#include "game/audio/MusicManager.h"

#include <algorithm>
#include <cstdio>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Joystick.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/TileMap.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/enemies/EnemySpawner.h"
#include "game/player/Player.h"
#include "game/player/PlayerData.h"
#include "game/run/RunCommandLine.h"
#include "game/enemies/StageData.h"
#include "game/profile/DataManager.h"
#include "game/panels/InGameUpgradePanel.h"
#include "game/weapons/Weapon.h"

namespace {

using Upgrade = DataManager::UpgradeName;

float Column(const CSVRow& row, std::string_view column) { return CSVObject::Float(row, column).value_or(0.0f); }
int IntColumn(const CSVRow& row, std::string_view column) { return CSVObject::Int(row, column).value_or(0); }

/// Seconds the clear and death placeholders wait before going back to the menu, so the moment
/// can be seen.
constexpr float kPlaceholderDelay = 2;
}  // namespace

tw::Vector2 GameManager::MoveInput(float horizontal, float vertical) {
  const tw::Vector2 d{horizontal, vertical};
  return d.Magnitude() > 1 ? d.Normalized() : d;
}

void GameManager::FormatClock(float seconds, std::string& out) {
  const int s = seconds > 0 ? static_cast<int>(seconds) : 0;
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02d:%02d", s / 60, s % 60);
  out.assign(buf);
}

// ---- lifecycle ----

void GameManager::Awake() {
  const DataManager& dm = DataManager::Instance();
  if (StageData* stages = stageData.Get()) spawner = stages->Get(dm.selectedMap);
  if (EnemySpawner* s = spawner.Get()) {
    tilePrefab = s->tilePrefab;
    s->gameObject().SetActive(true);
  } else {
    tw::LogError("GameManager: no stage for map \"" + dm.selectedMap + "\"");
  }
}

void GameManager::Start() {
  DataManager::Instance().gameManager = this;
  EnemyRun::SetCurrent(this, *this);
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

void GameManager::Update() {
  DataManager& dm = DataManager::Instance();
  const float dt = tw::Time::deltaTime;

  // Clock.
  timeElapsed += dt;
  dm.timeElased = timeElapsed;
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
  if ((tw::Input::BackPressed() || tw::Input::PausePressed()) && CanPause()) BackPressed();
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
  const tw::Vector2 move = MoveInput(h, v);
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
      bar->transform().SetLocalScale({p->MaxEXP > 0 ? p->EXP / p->MaxEXP : 0.0f, 1, 1});
    }
  }

  SpawnEnemy();
  MoveEnemies();
  UpdateRelicArrows();
}

void GameManager::ReadItemKeys() {
  // The slot 2 key (Q unless rebound) or a controller's left shoulder presses slot 2 (the older
  // item, on the left); the slot 1 key (E) or the right shoulder presses slot 1. Only while the
  // run is moving: a panel has its own keys.
  if (tw::Time::timeScale == 0) return;
  if (tw::Input::ActionDown(tw::Action::Item2) || tw::Input::GetKeyDown(tw::Key::PadLeftShoulder)) Item2Pressed();
  if (tw::Input::ActionDown(tw::Action::Item1) || tw::Input::GetKeyDown(tw::Key::PadRightShoulder)) Item1Pressed();
}

// ---- building the run ----

void GameManager::SetUpgrade() {
  const DataManager& dm = DataManager::Instance();
  auto L = [&dm](Upgrade u) { return dm.GetUpgrade(u); };
  auto F = [&L](Upgrade u) { return static_cast<float>(L(u)); };
  damageAdjust += 0.05f * F(Upgrade::Deal);
  playerArmor += L(Upgrade::Armor);
  heal += 0.1f * F(Upgrade::Regeneration);
  coolAdjust += -0.02f * F(Upgrade::CoolDown);
  projectileSize += 0.05f * F(Upgrade::ProjectileArea);
  projectileSpeed += 0.1f * F(Upgrade::ProjectileSpeed);
  projectileDuration += 0.1f * F(Upgrade::ProjectileDuration);
  projectileNumber += L(Upgrade::ProjectileAmount);
  itemArea += 0.3f * F(Upgrade::ItemArea);
  expAdjust += 0.02f * F(Upgrade::EXP);
  goldAdjust += 0.05f * F(Upgrade::Money);
  rerollRest += L(Upgrade::Reroll);
  skipRest += L(Upgrade::Skip);
  luck += 0.1f * F(Upgrade::Luck);

  // Every run's own bonus. Character and map gold come later and are not doubled.
  goldAdjust *= 2;
  reviveRest += 1;

  if (dm.selectedCharacterAdjust) itemArea += Column(*dm.selectedCharacterAdjust, "GoldArea");
}

void GameManager::ResetPlayer() {
  DataManager& dm = DataManager::Instance();
  const tw::Template* t = playerData ? playerData->Find(dm.selectedCharacterKind) : nullptr;
  if (t == nullptr) {
    tw::LogError("GameManager: no character template for kind " +
                 std::string(PlayerData::KindName(dm.selectedCharacterKind)));
  } else if (tw::GameObject* o = tw::Templates::Instantiate(t, playerParent ? &playerParent->transform() : nullptr)) {
    player = o->GetComponent<Player>();
    if (!player) tw::LogError("GameManager: character template " + t->name + " has no Player");
  }
  if (Player* p = player.Get()) {
    p->MaxHP *= 1 + 0.1f * static_cast<float>(dm.GetUpgrade(Upgrade::MaxHP));
    p->HP = p->MaxHP;
    p->speed += 0.1f * static_cast<float>(dm.GetUpgrade(Upgrade::Speed));
    // The pickup radius is set once; later changes to itemArea do not resize it.
    if (tw::Transform* pickup = p->transform().Find("ItemCollider")) pickup->SetLocalScale({itemArea, itemArea, 1});
  }
  ShowLevel(1);
  dm.levelReached = 1;
  dm.playerDead = false;
}

void GameManager::SetCharacterAdjust() {
  const DataManager& dm = DataManager::Instance();
  if (!dm.selectedCharacterAdjust) {
    tw::LogError("Character Attribute Not Loaded");
    return;
  }
  const CSVRow& row = *dm.selectedCharacterAdjust;
  heal += Column(row, "Heal");
  playerArmor += IntColumn(row, "Armor");
  if (Player* p = player.Get()) p->speed += Column(row, "MoveSpeed");
  damageAdjust += Column(row, "Attack");
  projectileSize += Column(row, "Area");
  projectileSpeed += Column(row, "ProjectileSpeed");
  projectileDuration += Column(row, "Duration");
  projectileNumber += IntColumn(row, "ProjectileNumber");
  coolAdjust -= Column(row, "CoolDown");
  luck += Column(row, "Luck");
  expAdjust += Column(row, "EXP");
  goldAdjust += Column(row, "Gold");
}

void GameManager::SetMapAdjust() {
  const DataManager& dm = DataManager::Instance();
  if (dm.mapIsHard) {
    enemySpeed += 0.15f;
    enemyHP += 0.4f;
  }
  if (!dm.selectedMapAdjust) {
    tw::LogError("Map Attribute Not Loaded");
    return;
  }
  const CSVRow& row = *dm.selectedMapAdjust;
  projectileSpeed += Column(row, "ProjectileSpeed");
  enemySpeed += Column(row, "EnemySpeed");
  enemyHP += Column(row, "EnemyHP");
  luck += Column(row, "Luck");
  goldAdjust += Column(row, "Gold");
}

void GameManager::ResetMap() {
  for (tw::Ref<tw::GameObject>& tile : maps) {
    if (tile) tw::Destroy(tile.Get());
    tile.Reset();
  }
  const tw::Template* t = tilePrefab.Get();
  if (t == nullptr) return;
  tw::Transform* parent = mapTile ? &mapTile->transform() : nullptr;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      tw::GameObject* tile = tw::Templates::Instantiate(t, parent);
      if (tile == nullptr) return;
      const tw::TileMap* tm = tile->GetComponent<tw::TileMap>();
      if (tm == nullptr && tile->transform().childCount() > 0) {
        tm = tile->transform().GetChild(0)->gameObject().GetComponent<tw::TileMap>();
      }
      if (tm != nullptr) {
        const tw::Rect bounds = tm->WorldBounds();
        mapWidth = bounds.w;
        mapHeight = bounds.h;
      }
      tile->transform().SetLocalPosition({mapCenterX + mapWidth * static_cast<float>(i - 1),
                                          mapCenterY + mapHeight * static_cast<float>(j - 1), 0});
      maps[static_cast<size_t>(3 * i + j)] = tile;
    }
  }
}

// ---- every frame ----

void GameManager::WrapMap(float h, float v) {
  if (!playerParent) return;
  const tw::Vector3 p = playerParent->transform().localPosition();
  for (tw::Ref<tw::GameObject>& ref : maps) {
    tw::GameObject* tile = ref.Get();
    if (tile == nullptr) continue;
    tw::Transform& t = tile->transform();
    tw::Vector3 at = t.localPosition();
    bool moved = false;
    if (h < 0 && p.x - at.x < -kWrapX) {
      at.x -= 3 * mapWidth;
      moved = true;
    } else if (h > 0 && p.x - at.x > kWrapX) {
      at.x += 3 * mapWidth;
      moved = true;
    }
    if (v < 0 && p.y - at.y < -kWrapY) {
      at.y -= 3 * mapHeight;
      moved = true;
    } else if (v > 0 && p.y - at.y > kWrapY) {
      at.y += 3 * mapHeight;
      moved = true;
    }
    if (moved) t.SetLocalPosition({at.x, at.y, 0});
  }
}

void GameManager::LevelUp() {
  // The level-up waits for the open panel, and for a revive after a death; it never opens over
  // the clear. The next frame asks again.
  if (popup || !CanOpenPanel()) return;
  PlaySound("levelup");
  Player* p = player.Get();
  if (p == nullptr) return;
  const int level = p->LevelUp();
  loot.levelUpTimes.push_back(timeElapsed);
  if (tw::GameObject* panel = OpenLevelUpPanel()) {
    if (tw::RectTransform* rect = panel->GetComponent<tw::RectTransform>()) {
      rect->SetOffsetMin({0, 0});
      rect->SetOffsetMax({0, 0});
    }
    popup = panel;
  }
  ShowLevel(level);
}

void GameManager::ShowLevel(int shown) {
  // The badge ("Lv. 12") is made in room kept for it: a level-up changes it without allocating.
  levelLabel_.clear();
  tw::Localization::AppendFormatted(levelLabel_, "HUD_Level", shown);
  if (tw::Text* text = levelText.Get()) text->SetText(levelLabel_);
}

// ---- panels and events ----

tw::GameObject* GameManager::OpenLevelUpPanel() {
  tw::GameObject* panel = levelUpPanel_.Get();
  // A run whose panel template has been taken away (stepping without the choice) opens none.
  if (panel == nullptr || panel->destroying() || upgradeCanvas.Get() == nullptr) return OpenPanel(upgradeCanvas);
  panel->SetActive(true);
  if (auto* levelUp = panel->GetComponent<InGameUpgradePanel>()) levelUp->Open();
  return panel;
}

tw::GameObject* GameManager::OpenPanel(const tw::TemplateRef& panel) {
  const tw::Template* t = panel.Get();
  if (t == nullptr) return nullptr;
  return tw::Templates::Instantiate(t, uiCanvas ? &uiCanvas->transform() : nullptr);
}

void GameManager::ClearGame() {
  StopMusic();
  PlaySound("Success");
  cleared = true;
  lastRunCleared = true;
  SnapshotRun();
  if (OpenClearPanel() == nullptr) {
    if (tw::DebugLogRead()) tw::LogDebug("map cleared at " + std::to_string(timeElapsed) + " s");
    Invoke(&GameManager::ReturnToMainMenu, kPlaceholderDelay);
  }
}

void GameManager::PlayerDied() {
  PauseMusic();
  PlaySound("dead");
  DataManager::Instance().playerDead = true;
  // Room for the first few falls was made at load; a ninth only happens to an endless reviver.
  if (loot.deathTimes.size() < loot.deathTimes.capacity()) loot.deathTimes.push_back(timeElapsed);
  SnapshotRun();
  if (OpenGameoverPanel() == nullptr) {
    if (tw::DebugLogRead()) tw::LogDebug("player died at " + std::to_string(timeElapsed) + " s");
    Invoke(&GameManager::ReturnToMainMenu, kPlaceholderDelay);
  }
}

GameManager::RunSnapshot& GameManager::lastRun() {
  static RunSnapshot snapshot;
  return snapshot;
}

void GameManager::SnapshotRun() {
  if (!player) return;
  RunSnapshot& out = lastRun();
  out.weapons.clear();
  out.relics.clear();
  if (const Player* p = player.Get()) {
    for (const tw::Ref<tw::GameObject>& o : p->weapons) {
      const Weapon* w = o ? o->GetComponent<Weapon>() : nullptr;
      // The poison item's lent weapon is not the player's own.
      if (w == nullptr || w->kind == WeaponKind::Last) continue;
      out.weapons.push_back({w->kind, w->level, w->upgraded});
    }
  }
  for (const tw::Ref<Relic>& r : relicsOwned) {
    if (r) out.relics.push_back({r->kind, r->level});
  }
  out.loot = loot;
}

bool GameManager::OpenPanelNamed(std::string_view panel) {
  Player* p = player.Get();
  if (panel == "levelup") {
    if (p != nullptr) p->EXP = std::max(p->EXP, p->MaxEXP);
    LevelUp();
  } else if (panel == "relic") {
    PlaySound("GemsChest_Open");
    OpenRelicPanel();
  } else if (panel == "pause") {
    BackPressed();
  } else if (panel == "gameover" || panel == "revive") {
    if (panel == "gameover") {
      reviveRest = 0;
      adContinueRest = 0;
    } else {
      reviveRest = std::max(reviveRest, 1);
    }
    if (p != nullptr) {
      p->invincible = false;
      p->HP = 0;
    }
    PlayerDied();
  } else if (panel == "clear") {
    ClearGame();
  } else {
    return false;
  }
  return true;
}

void GameManager::ReturnToMainMenu() { tw::SceneManager::LoadScene("MainMenuScene"); }

void GameManager::BackPressed() {
  PlaySound("Click");
  tw::GameObject* menu = OpenPauseMenu();
  if (menu == nullptr) tw::LogDebug("pause pressed (no pause menu yet)");
  pauseMenu = menu;
}

bool GameManager::CanPause() const {
  // A run that stands still already (a panel is open, or the pause menu is fading out) is left as it is.
  return !PauseMenuOpen() && !popup && tw::Time::timeScale == 1 && !cleared &&
         !DataManager::Instance().playerDead;
}

void GameManager::FocusLost() {
  if (CanPause()) BackPressed();
}

void GameManager::ToggleDebug() {
  DataManager& dm = DataManager::Instance();
  dm.debugOn = !dm.debugOn;
  if (tw::Text* t = debugButtonText.Get()) t->SetText(dm.debugOn ? "Debug On" : "Debug Off");
}

void GameManager::GetGold(int gold) {
  // Played, not layered: a burst of coins sounds as one chime restarting, not a roar.
  PlayEffect("coin");
  goldGot += goldAdjust * static_cast<float>(gold);
  DataManager::Instance().goldEarned = goldGot;
  if (tw::Text* t = goldText.Get()) t->SetText(tw::Localization::Number(static_cast<int>(goldGot)));
}

void GameManager::PlayMusic() {
  const EnemySpawner* s = spawner.Get();
  if (s == nullptr || s->music.empty()) return;
  // The music player outlives the scene: the stage track takes over from the title track.
  MusicManager& music = MusicManager::Instance();
  music.Init();
  if (const tw::AudioClip* clip = tw::AudioClip::Find(s->music)) music.PlayMusic(clip);
}

void GameManager::PauseMusic() { MusicManager::Instance().PauseMusic(); }

void GameManager::ResumeMusic() { MusicManager::Instance().ResumeMusic(); }

void GameManager::StopMusic() { MusicManager::Instance().StopMusic(); }

void GameManager::PlaySound(std::string_view clip) {
  if (AudioClips* clips = soundSource ? soundSource->gameObject().GetComponent<AudioClips>() : nullptr) {
    clips->PlayOneShot(clip);
    return;
  }
  tw::AudioSource* s = soundSource.Get();
  if (s == nullptr) return;
  if (const tw::AudioClip* c = tw::AudioClip::Find(clip)) s->PlayOneShot(c);
}

void GameManager::PlayEffect(std::string_view clip) {
  if (AudioClips* clips = soundSource ? soundSource->gameObject().GetComponent<AudioClips>() : nullptr) {
    clips->Play(clip);
    return;
  }
  if (tw::AudioSource* s = soundSource.Get()) {
    s->clip = tw::AudioClip::Find(clip);
    if (s->clip != nullptr) s->Play();
  }
}
